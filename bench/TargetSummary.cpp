#include "bench/TargetSummary.h"

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

std::optional<double> Ratio(const double* numerator, const double* denominator) {
  if (!numerator || !denominator || *denominator == 0) return std::nullopt;
  return *numerator / *denominator;
}

std::optional<double> Scaled(const double* value, double factor) {
  if (!value) return std::nullopt;
  return *value * factor;
}

void Line(std::ostream& out, const char* what, std::optional<double> value, const char* unit, const char* target) {
  char text[160];
  if (value)
    std::snprintf(text, sizeof text, "%-58s %10.2f %-5s %s\n", what, *value, unit, target);
  else
    std::snprintf(text, sizeof text, "%-58s %10s %-5s %s\n", what, "not run", "", target);
  out << text;
}

}  // namespace

TargetSummary::TargetSummary() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

void TargetSummary::ReportRuns(const std::vector<Run>& reports) {
  for (const Run& run : reports) {
    // With repetitions the median stands for a run, being the least moved by a noisy machine.
    const bool kept = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
    if (kept && !run.error_occurred) runs_[run.run_name.str()] = run;
  }
  ConsoleReporter::ReportRuns(reports);
}

const double* TargetSummary::Counter(const std::string& run, const std::string& counter) const {
  const auto found = runs_.find(run);
  if (found == runs_.end()) return nullptr;
  const auto value = found->second.counters.find(counter);
  return value == found->second.counters.end() ? nullptr : &value->second.value;
}

void TargetSummary::PrintSummary(std::ostream& out) const {
  const std::string e4 = "/10000";
  const std::string e5 = "/100000";
  const std::string e6 = "/1000000";
  out << "\nFigures against the targets (reported, not enforced)\n";
  Line(out, "SplitPathCode time per code, 1e6 against 1e4", Ratio(Counter("BM_SplitPathCode" + e6, "s_per_code"), Counter("BM_SplitPathCode" + e4, "s_per_code")), "x", "<= 1.5");
  Line(out, "BuildOutline time per code, 1e6 against 1e4", Ratio(Counter("BM_BuildOutline" + e6, "s_per_code"), Counter("BM_BuildOutline" + e4, "s_per_code")), "x", "<= 1.5");
  Line(out, "LoadOutline time per line, 1e6 against 1e4", Ratio(Counter("BM_LoadOutline" + e6, "s_per_line"), Counter("BM_LoadOutline" + e4, "s_per_line")), "x", "<= 1.5");
  Line(out, "Split plus build (BuildOutline) at 1e6 codes, input rate", Scaled(Counter("BM_BuildOutline" + e6, "bytes_per_second"), 1e-6), "MB/s", ">= 150");
  Line(out, "SplitPathCode alone at 1e6 codes, input rate", Scaled(Counter("BM_SplitPathCode" + e6, "bytes_per_second"), 1e-6), "MB/s", "");
  Line(out, "Bare byte loop at 1e6 codes, input rate", Scaled(Counter("BM_ByteLoop" + e6, "bytes_per_second"), 1e-6), "MB/s", "(reference)");
  Line(out, "BuildOutline peak heap against outline text, 1e6 codes", Scaled(Counter("BM_BuildOutline" + e6, "peak_per_text"), 1), "x", "<= 3");
  Line(out, "Codes to model peak heap against outline text, 1e6 codes", Scaled(Counter("BM_CodesToModel" + e6, "peak_per_text"), 1), "x", "");
  Line(out, "LoadOutline time against yardstick, 1e4 lines", Ratio(Counter("BM_LoadOutline" + e4, "s_per_line"), Counter("BM_Yardstick" + e4, "s_per_line")), "x", "");
  Line(out, "LoadOutline time against yardstick, 1e5 lines", Ratio(Counter("BM_LoadOutline" + e5, "s_per_line"), Counter("BM_Yardstick" + e5, "s_per_line")), "x", "");
  Line(out, "LoadOutline time against yardstick, 1e6 lines", Ratio(Counter("BM_LoadOutline" + e6, "s_per_line"), Counter("BM_Yardstick" + e6, "s_per_line")), "x", "<= 0.2 (5x faster)");
  Line(out, "Node model bytes per node besides text, 1e6 lines", Scaled(Counter("BM_LoadOutline" + e6, "model_B_per_node"), 1), "B", "<= 48");
}
