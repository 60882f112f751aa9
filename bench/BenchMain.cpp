// Runs the benchmarks under the user's locale, as the program runs, then the summary of figures.

#include "bench/TargetSummary.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <malloc.h>

namespace {

// Large blocks come from the heap and stay there from one iteration to the next, instead of
// being mapped fresh from the kernel: otherwise the figures swing with glibc's adaptive mmap
// threshold and with the cost of page faults, by up to two times here. A GLIBC_TUNABLES setting
// is left to decide instead; glibc.malloc.mmap_threshold=131072 gives fresh pages every time,
// as a first conversion in a new process gets them.
const char* SettleMalloc() {
  if (std::getenv("GLIBC_TUNABLES")) return "as GLIBC_TUNABLES says";
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  return "heap only, never trimmed (memory reused between iterations)";
}

}  // namespace

int main(int argc, char** argv) {
  // The builder's comparison and the lead bytes follow the locale, as in the program.
  std::setlocale(LC_ALL, "");
  const char* mallocMode = SettleMalloc();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("LC_CTYPE", std::setlocale(LC_CTYPE, nullptr));
  benchmark::AddCustomContext("malloc", mallocMode);
  TargetSummary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  summary.PrintSummary(std::cout);
  benchmark::Shutdown();
  return 0;
}
