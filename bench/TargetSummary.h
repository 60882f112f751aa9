#pragma once
// The console report of Google Benchmark, followed by the figures that the targets speak of,
// worked out from the runs: how time per code grows from 1e4 to 1e6, the input rates of split
// plus build and of the load, warm and in a fresh process, peak heap against the outline text,
// also for hostile inputs, LoadOutline against the yardstick, and the node model's bytes per
// node. The targets are shown beside the figures, not enforced.

#include "bench/FirstCall.h"

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace pathtree {

// Google Benchmark's console report that also keeps every run for the summary.
class TargetSummary : public benchmark::ConsoleReporter {
public:
  // Colours only when writing to a terminal, as the library's own console report does.
  TargetSummary();

  // Prints the runs as usual and keeps them for the summary.
  void ReportRuns(const std::vector<Run>& reports) override;
  // Keeps the first-call figures (medians over runs fresh processes) for the summary.
  void SetFirstCalls(std::map<std::string, FirstCallFigures> figures, int runs);
  // Writes the summary; a figure whose benchmarks were not run says so.
  void PrintSummary(std::ostream& out) const;

private:
  // A user counter of a run by its name (as "BM_LoadOutline/1000000"), or nullptr.
  const double* Counter(const std::string& run, const std::string& counter) const;

  std::map<std::string, Run> runs_;
  std::map<std::string, FirstCallFigures> firstCalls_;
  int firstCallRuns_ = 0;
};

}  // namespace pathtree
