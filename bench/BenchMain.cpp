// Runs the benchmarks under the user's locale, as the program runs, then the first calls in fresh
// processes, then the summary of figures.

#include "bench/FirstCall.h"
#include "bench/TargetSummary.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <malloc.h>

using namespace pathtree;

namespace {

// Large blocks come from the heap and stay there from one iteration to the next, instead of
// being mapped fresh from the kernel: otherwise the figures swing with glibc's adaptive mmap
// threshold and with the cost of page faults, by up to two times here. A GLIBC_TUNABLES setting
// is left to decide instead. The first calls run in fresh processes with glibc's own settings,
// which is how a user meets them.
const char* SettleMalloc() {
  if (std::getenv("GLIBC_TUNABLES")) return "as GLIBC_TUNABLES says";
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  return "heap only, never trimmed (memory reused between iterations)";
}

// Takes "--first_call_runs=N" (fresh processes per first-call figure, 5 unless told; 0 skips
// them) out of the arguments, so that Google Benchmark does not see it.
int TakeFirstCallRuns(int& argc, char** argv) {
  int runs = 5;
  constexpr const char* kFlag = "--first_call_runs=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) != 0) continue;
    runs = std::atoi(argv[i] + std::strlen(kFlag));
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  // The builder's comparison and the lead bytes follow the locale, as in the program.
  std::setlocale(LC_ALL, "");
  if (argc == 2) {
    const int code = RunFirstCallIfAsked(argv[1]);
    if (code >= 0) return code;
  }
  const int firstCallRuns = TakeFirstCallRuns(argc, argv);
  const char* mallocMode = SettleMalloc();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("LC_CTYPE", std::setlocale(LC_CTYPE, nullptr));
  benchmark::AddCustomContext("malloc", mallocMode);
  TargetSummary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  summary.SetFirstCalls(MeasureFirstCalls(firstCallRuns), firstCallRuns);
  summary.PrintSummary(std::cout);
  benchmark::Shutdown();
  return 0;
}
