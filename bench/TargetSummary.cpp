/*
 * Gathers benchmark results as they pass to the console, then sets ratios and rates worked out
 * from them beside their targets. ReportRuns files successful runs by name, SetFirstCalls hands
 * over the figures from fresh processes, and PrintSummary, called after both, looks them up.
 * Missing figures travel as null pointers and then as empty optionals, so Line prints "not run"
 * for them and the summary goes on. Lookups go by exact text, so a benchmark, argument or counter
 * renamed elsewhere must be renamed here too.
 */
#include "bench/TargetSummary.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <unistd.h>

namespace pathtree {

namespace {

// Empty when either counter is missing or the denominator is zero, so no infinity gets printed. 30
// ns against 20 ns gives 1.5.
std::optional<double> Ratio(const double* numerator, const double* denominator) {
  if (!numerator || !denominator || *denominator == 0) return std::nullopt;
  return *numerator / *denominator;
}

std::optional<double> Scaled(const double* value, double factor) {
  if (!value) return std::nullopt;
  return *value * factor;
}

void Line(std::ostream& out, const char* what, std::optional<double> value, const char* unit, const char* target) {
  // A label over 58 characters shifts the columns after it; snprintf cuts a row at 159 characters,
  // which would lose its line feed.
  char text[160];
  if (value)
    std::snprintf(text, sizeof text, "%-58s %10.2f %-5s %s\n", what, *value, unit, target);
  else
    std::snprintf(text, sizeof text, "%-58s %10s %-5s %s\n", what, "not run", "", target);
  out << text;
}

}  // namespace

void TargetSummary::SetFirstCalls(std::map<std::string, FirstCallFigures> figures, int runs) {
  firstCalls_ = std::move(figures);
  firstCallRuns_ = runs;
}

TargetSummary::TargetSummary() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

void TargetSummary::ReportRuns(const std::vector<Run>& reports) {
  for (const Run& run : reports) {
    // With repetitions the median stands for a run, being the least moved by a noisy machine.
    const bool kept = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
    // The run name carries no aggregate suffix, so the median, reported after its repetitions,
    // replaces their entry. A failed run is not stored.
    if (kept && !run.error_occurred) runs_[run.run_name.str()] = run;
  }
  ConsoleReporter::ReportRuns(reports);
}

// The pointer leads into runs_ and shows a new value once a run of that name is stored again. The
// library has already applied the rate and invert flags, so s_per_line is in seconds here.
const double* TargetSummary::Counter(const std::string& run, const std::string& counter) const {
  const auto found = runs_.find(run);
  if (found == runs_.end()) return nullptr;
  const auto value = found->second.counters.find(counter);
  return value == found->second.counters.end() ? nullptr : &value->second.value;
}

void TargetSummary::PrintSummary(std::ostream& out) const {
  // The library appends a benchmark's argument to its name, which makes "BM_LoadOutline/10000".
  const std::string e4 = "/10000";
  const std::string e5 = "/100000";
  const std::string e6 = "/1000000";
  out << "\nFigures against the targets (reported, not enforced; first calls: medians of " << firstCallRuns_
      << " fresh processes)\n";
  Line(out, "SplitPathCode time per code, 1e6 against 1e4", Ratio(Counter("BM_SplitPathCode" + e6, "s_per_code"), Counter("BM_SplitPathCode" + e4, "s_per_code")), "x", "<= 1.5");
  Line(out, "BuildOutline time per code, 1e6 against 1e4", Ratio(Counter("BM_BuildOutline" + e6, "s_per_code"), Counter("BM_BuildOutline" + e4, "s_per_code")), "x", "<= 1.5");
  Line(out, "LoadOutline time per line, 1e6 against 1e4", Ratio(Counter("BM_LoadOutline" + e6, "s_per_line"), Counter("BM_LoadOutline" + e4, "s_per_line")), "x", "<= 1.5");
  // Decimal megabytes: 150,000,000 bytes a second prints as 150.00.
  Line(out, "Split plus build (BuildOutline) at 1e6 codes, input rate", Scaled(Counter("BM_BuildOutline" + e6, "bytes_per_second"), 1e-6), "MB/s", ">= 150");
  // Null also when the time is zero or less, so the divisions by seconds below need no check of
  // their own.
  const auto first = [this](const char* kind) -> const FirstCallFigures* {
    const auto found = firstCalls_.find(kind);
    return found == firstCalls_.end() || found->second.seconds <= 0 ? nullptr : &found->second;
  };
  const FirstCallFigures* build = first("build 1e6");
  const FirstCallFigures* load = first("load 1e6");
  // 12,000,000 bytes in 0.08 s gives 150.00.
  Line(out, "Split plus build at 1e6 codes, first call in a new process", build ? std::optional(build->bytes / build->seconds * 1e-6) : std::nullopt, "MB/s", ">= 150");
  Line(out, "  its page faults", build ? std::optional(build->minorFaults) : std::nullopt, "", "");
  const FirstCallFigures* lines = first("lines 1e6");
  Line(out, "Lines of 1e6 codes taken whole (OutlineWriter), input rate", Scaled(Counter("BM_OutlineFromLines" + e6, "bytes_per_second"), 1e-6), "MB/s", "");
  Line(out, "  first call in a new process", lines ? std::optional(lines->bytes / lines->seconds * 1e-6) : std::nullopt, "MB/s", "");
  Line(out, "  its page faults", lines ? std::optional(lines->minorFaults) : std::nullopt, "", "");
  Line(out, "LoadOutline at 1e6 lines with a first lookup, text rate", Scaled(Counter("BM_LoadOutline" + e6, "bytes_per_second"), 1e-6), "MB/s", "");
  Line(out, "LoadOutline at 1e6 lines, first call in a new process", load ? std::optional(load->bytes / load->seconds * 1e-6) : std::nullopt, "MB/s", "");
  Line(out, "  its page faults", load ? std::optional(load->minorFaults) : std::nullopt, "", "");
  Line(out, "SplitPathCode alone at 1e6 codes, input rate", Scaled(Counter("BM_SplitPathCode" + e6, "bytes_per_second"), 1e-6), "MB/s", "");
  Line(out, "Bare byte loop at 1e6 codes, input rate", Scaled(Counter("BM_ByteLoop" + e6, "bytes_per_second"), 1e-6), "MB/s", "(reference)");
  // The benchmark has worked out this ratio itself; the factor 1 only turns a missing counter into
  // an empty value.
  Line(out, "BuildOutline peak heap against outline text, 1e6 codes", Scaled(Counter("BM_BuildOutline" + e6, "peak_per_text"), 1), "x", "<= 3");
  // Iterations(1) and Repetitions(1) at the registration become part of the name, so changing
  // either there makes this row "not run".
  Line(out, "BuildOutline peak heap against outline text, 2.5e7 roots", Scaled(Counter("BM_BuildDistinctRoots/25000000/iterations:1/repeats:1", "peak_per_text"), 1), "x", "<= 3");
  // Argument 0 is the switching order and 1 the sorted one.
  Line(out, "A million switches to a group 3000 deep, against sorted", Ratio(Counter("BM_GroupSwitches/sorted:0", "s_per_text"), Counter("BM_GroupSwitches/sorted:1", "s_per_text")), "x", "<= 3");
  Line(out, "LoadOutline of 1e8 line feeds, peak heap", Scaled(Counter("BM_LoadBareLineFeeds/100000000/iterations:1/repeats:1", "peak_MiB"), 1), "MiB", "");
  Line(out, "  of it beyond the node model's own size", Scaled(Counter("BM_LoadBareLineFeeds/100000000/iterations:1/repeats:1", "peak_over_model_MiB"), 1), "MiB", "small");
  // In millions: 100,000,000 nodes, one for each line feed, would print as 100.00.
  Line(out, "  nodes made (refused past the memory budget)", Scaled(Counter("BM_LoadBareLineFeeds/100000000/iterations:1/repeats:1", "nodes"), 1e-6), "M", "");
  Line(out, "Node model after 1e5 edits between 1000 and 1 bytes", Scaled(Counter("BM_TextEdits/100000/iterations:1/repeats:1", "model_B_after"), 1), "B", "");
  Line(out, "Codes to model peak heap against outline text, 1e6 codes", Scaled(Counter("BM_CodesToModel" + e6, "peak_per_text"), 1), "x", "");
  Line(out, "LoadOutline time against yardstick, 1e4 lines", Ratio(Counter("BM_LoadOutline" + e4, "s_per_line"), Counter("BM_Yardstick" + e4, "s_per_line")), "x", "");
  Line(out, "LoadOutline time against yardstick, 1e5 lines", Ratio(Counter("BM_LoadOutline" + e5, "s_per_line"), Counter("BM_Yardstick" + e5, "s_per_line")), "x", "");
  // 100 ns a line against 500 ns gives 0.20. The LoadOutline time includes a first child lookup,
  // the yardstick's does not.
  Line(out, "LoadOutline time against yardstick, 1e6 lines", Ratio(Counter("BM_LoadOutline" + e6, "s_per_line"), Counter("BM_Yardstick" + e6, "s_per_line")), "x", "<= 0.2 (5x faster)");
  Line(out, "Node model bytes per node besides text, 1e6 lines", Scaled(Counter("BM_LoadOutline" + e6, "model_B_per_node"), 1), "B", "<= 48");
}

}  // namespace pathtree
