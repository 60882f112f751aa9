// The yardstick beside BM_LoadOutline: the same outlines put into Qt's QStandardItemModel, in the
// same run, so that the two times compare on the same machine and load. A new model each time,
// made and destroyed untimed, as for the node model.

#include "bench/BenchInputs.h"
#include "bench/StandardItemLoader.h"

#include <benchmark/benchmark.h>

#include <QStandardItemModel>

#include <cstdint>
#include <malloc.h>
#include <memory>
#include <string>

using namespace pathtree;

namespace {

// Heap bytes in use from malloc's own count: Qt allocates its strings with malloc directly.
std::size_t MallocInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_Yardstick(benchmark::State& state) {
  const OutlineText& outline = OutlineOf(static_cast<std::size_t>(state.range(0)));
  std::size_t items = 0;
  std::size_t heldBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<QStandardItemModel>();
    const std::size_t before = MallocInUse();
    state.ResumeTiming();
    items = FillStandardItemModel(*model, outline.text);
    state.PauseTiming();
    heldBytes = MallocInUse() - before;
    model.reset();
    state.ResumeTiming();
  }
  if (items != outline.lines) {
    state.SkipWithError(("made " + std::to_string(items) + " items of " + std::to_string(outline.lines) + " lines").c_str());
    return;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(outline.text.size()));
  state.counters["s_per_line"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["lines"] = static_cast<double>(items);
  state.counters["held_B_per_node"] = static_cast<double>(heldBytes) / static_cast<double>(items);
}

}  // namespace

BENCHMARK(BM_Yardstick)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
