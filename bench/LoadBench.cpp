// Loading generated outlines of 1e4 to 1e6 lines into the node model, with the first child
// lookup that a view makes at once, and the whole conversion from a million codes to the model.
// Each load fills a new model, as the first press of the window's button does; making and
// destroying the model is not timed.

#include "bench/BenchInputs.h"
#include "bench/HeapCounter.h"
#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/StringStream.h>
#include <pathtree/TreeNodes.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace pathtree {

namespace {

constexpr std::int64_t kPipelineCodes = 1000000;

benchmark::Counter PerItem(std::size_t items) {
  return benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

double PerNode(std::size_t bytes, std::size_t nodes) { return static_cast<double>(bytes) / static_cast<double>(nodes); }

// Asks for a child, as a view does at once, so that the model's children index counts as well,
// in time and in memory, wherever the model builds it.
void ShowFirstChild(const TTreeNodes& tree) {
  for (int i = 0; i < tree.TopCount(); ++i)
    if (tree.TopItem(i).Count() > 0) {
      benchmark::DoNotOptimize(tree.TopItem(i).Item(0));
      return;
    }
}

void BM_LoadOutline(benchmark::State& state) {
  const OutlineText& outline = OutlineOf(static_cast<std::size_t>(state.range(0)));
  TStringStream source(outline.text);
  std::size_t peakBytes = 0;
  std::size_t usage = 0;
  std::size_t nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = std::make_unique<TTreeNodes>();
    source.Seek(0, TSeekOrigin::soBeginning);
    state.ResumeTiming();
    const HeapPeak peak;
    LoadOutline(*tree, source);
    ShowFirstChild(*tree);
    peakBytes = std::max(peakBytes, peak.Bytes());
    state.PauseTiming();
    nodes = tree->Count();
    usage = tree->MemoryUsage();
    tree.reset();
    state.ResumeTiming();
  }
  if (nodes != outline.lines) {
    state.SkipWithError(("made " + std::to_string(nodes) + " nodes of " + std::to_string(outline.lines) + " lines").c_str());
    return;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(outline.text.size()));
  state.counters["s_per_line"] = PerItem(nodes);
  state.counters["lines"] = static_cast<double>(nodes);
  state.counters["peak_B_per_node"] = PerNode(peakBytes, nodes);
  state.counters["usage_B_per_node"] = PerNode(usage, nodes);
  // What the shown model holds per node besides the item texts themselves.
  state.counters["model_B_per_node"] = PerNode(usage - outline.itemBytes, nodes);
}

void BM_CodesToModel(benchmark::State& state) {
  const CodeList& list = CodesOf(static_cast<std::size_t>(state.range(0)));
  std::size_t peakBytes = 0;
  std::size_t nodes = 0;
  std::size_t textBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = std::make_unique<TTreeNodes>();
    state.ResumeTiming();
    const HeapPeak peak;
    {
      // The click sequence releases the stream once the load is done.
      const auto stream = BuildOutline(list.codes);
      textBytes = stream->Size();
      LoadOutline(*tree, *stream);
    }
    peakBytes = std::max(peakBytes, peak.Bytes());
    state.PauseTiming();
    nodes = tree->Count();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.codes.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(list.bytes));
  state.counters["s_per_node"] = PerItem(nodes);
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["peak_B_per_node"] = PerNode(peakBytes, nodes);
  state.counters["peak_per_text"] = static_cast<double>(peakBytes) / static_cast<double>(textBytes);
}

}  // namespace

BENCHMARK(BM_LoadOutline)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodesToModel)->Arg(kPipelineCodes)->Unit(benchmark::kMillisecond);

}  // namespace pathtree
