// Splitting and outline building over generated code lists of 1e3 to 1e6 codes, beside a bare
// byte loop over the same bytes as the reference for what reading the input costs at all.

#include "bench/BenchInputs.h"
#include "bench/HeapCounter.h"
#include <pathtree/OutlineBuilder.h>
#include <pathtree/PathCode.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace pathtree {

namespace {

// Codes per second, input bytes per second, and the time per code.
void ReportCodeRate(benchmark::State& state, const CodeList& list) {
  const auto codes = static_cast<std::int64_t>(list.codes.size());
  state.SetItemsProcessed(state.iterations() * codes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(list.bytes));
  state.counters["s_per_code"] =
      benchmark::Counter(static_cast<double>(codes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::string OutlineFromLines(std::string_view text) {
  OutlineWriter writer;
  writer.AddLines(text);
  return writer.Finish()->DataString();
}

std::size_t CountLines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

void BM_ByteLoop(benchmark::State& state) {
  const CodeList& list = CodesOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t hyphens = 0;
    for (const std::string& code : list.codes)
      for (const char c : code) hyphens += c == '-';
    benchmark::DoNotOptimize(hyphens);
  }
  ReportCodeRate(state, list);
}

void BM_SplitPathCode(benchmark::State& state) {
  const CodeList& list = CodesOf(static_cast<std::size_t>(state.range(0)));
  // As the builder does: the lead bytes looked up once, one segment list for every code.
  const LeadBytes leadBytes = LocaleLeadBytes();
  SegmentList segments;
  for (auto _ : state) {
    std::size_t count = 0;
    for (const std::string& code : list.codes) {
      SplitPathCode(code, segments, leadBytes);
      count += segments.Count();
    }
    benchmark::DoNotOptimize(count);
  }
  ReportCodeRate(state, list);
}

void BM_BuildOutline(benchmark::State& state) {
  const CodeList& list = CodesOf(static_cast<std::size_t>(state.range(0)));
  // A sorted list keeps every branch together, so a sound builder writes one line per prefix.
  const std::size_t lines = CountLines(BuildOutline(list.codes)->DataString());
  if (lines != list.prefixes) {
    state.SkipWithError(("wrote " + std::to_string(lines) + " lines for " + std::to_string(list.prefixes) + " prefixes").c_str());
    return;
  }
  std::size_t peakBytes = 0;
  std::size_t textBytes = 0;
  for (auto _ : state) {
    const HeapPeak peak;
    const auto stream = BuildOutline(list.codes);
    peakBytes = std::max(peakBytes, peak.Bytes());
    textBytes = stream->Size();
  }
  ReportCodeRate(state, list);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["peak_B_per_line"] = static_cast<double>(peakBytes) / static_cast<double>(lines);
  state.counters["peak_per_text"] = static_cast<double>(peakBytes) / static_cast<double>(textBytes);
}

// The same codes as one text of lines, as a file holds them, taken whole by OutlineWriter.
void BM_OutlineFromLines(benchmark::State& state) {
  const CodeList& list = CodesOf(static_cast<std::size_t>(state.range(0)));
  std::string text;
  for (const std::string& code : list.codes) text.append(code).push_back('\n');
  if (OutlineFromLines(text) != BuildOutline(list.codes)->DataString()) {
    state.SkipWithError("the lines built another outline than the codes one by one");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(OutlineFromLines(text).size());
  ReportCodeRate(state, list);
}

}  // namespace

BENCHMARK(BM_ByteLoop)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitPathCode)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildOutline)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineFromLines)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

}  // namespace pathtree
