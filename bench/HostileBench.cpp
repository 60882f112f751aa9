// Inputs shaped to hurt. Memory under many millions of distinct roots for the builder, a text of
// nothing but line feeds for the loader, and one node's text edited back and forth: each runs
// once, as the figures are memory and one run of each takes seconds. Time under codes that
// switch between a deep group and another a million times, against the same lines sorted. Time
// and slots looked at under 80,000 roots, and 80,000 siblings under one parent, crafted to crowd
// one place of a list's tables under a key that the bench fixes, against random names.

#include "bench/HeapCounter.h"
#include "outline/KeyedHash.h"
#include <pathtree/ListTree.h>
#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/StringStream.h>
#include <pathtree/TreeNodes.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

namespace {

void BM_BuildDistinctRoots(benchmark::State& state) {
  std::vector<std::string> codes;
  codes.reserve(static_cast<std::size_t>(state.range(0)));
  for (std::int64_t root = 0; root < state.range(0); ++root) {
    codes.emplace_back("r");
    codes.back() += std::to_string(root);
  }
  std::size_t peakBytes = 0;
  std::size_t textBytes = 0;
  for (auto _ : state) {
    const HeapPeak peak;
    const auto stream = BuildOutline(codes);
    peakBytes = peak.Bytes();
    textBytes = stream->Size();
  }
  state.counters["outline_MiB"] = static_cast<double>(textBytes) / (1 << 20);
  state.counters["peak_MiB"] = static_cast<double>(peakBytes) / (1 << 20);
  state.counters["peak_per_text"] = static_cast<double>(peakBytes) / static_cast<double>(textBytes);
}

void BM_LoadBareLineFeeds(benchmark::State& state) {
  TStringStream source(std::string(static_cast<std::size_t>(state.range(0)), '\n'));
  std::size_t peakBytes = 0;
  std::size_t usage = 0;
  std::size_t nodes = 0;
  bool refused = false;
  for (auto _ : state) {
    auto tree = std::make_unique<TTreeNodes>();
    source.Seek(0, TSeekOrigin::soBeginning);
    const HeapPeak peak;
    try {
      LoadOutline(*tree, source);
    } catch (const std::exception&) {
      refused = true;  // the tree's memory limit, where there is one
    }
    peakBytes = peak.Bytes();
    usage = tree->MemoryUsage();
    nodes = tree->Count();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["peak_MiB"] = static_cast<double>(peakBytes) / (1 << 20);
  state.counters["model_MiB"] = static_cast<double>(usage) / (1 << 20);
  state.counters["peak_over_model_MiB"] = (static_cast<double>(peakBytes) - static_cast<double>(usage)) / (1 << 20);
}

void BM_TextEdits(benchmark::State& state) {
  const std::string longText(1000, 'x');
  std::size_t before = 0;
  std::size_t after = 0;
  for (auto _ : state) {
    TTreeNodes tree;
    const TTreeNode node = tree.AddChild(TTreeNode(), "a");
    before = tree.MemoryUsage();
    for (std::int64_t edit = 0; edit < state.range(0); ++edit) tree.SetText(node, edit % 2 ? "b" : longText);
    after = tree.MemoryUsage();
  }
  state.counters["model_B_before"] = static_cast<double>(before);
  state.counters["model_B_after"] = static_cast<double>(after);
}

// A code 3000 levels deep under A, then B and A in turn a million times; sorted, the same
// lines with every code of a group together.
std::string SwitchingLines(bool sorted) {
  std::string deep = "A";
  for (int depth = 0; depth < 3000; ++depth) deep += "-1";
  std::vector<std::string> lines = {deep};
  for (int turn = 0; turn < 1000000; ++turn) {
    lines.emplace_back("B");
    lines.emplace_back("A");
  }
  if (sorted) std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text.append(line).push_back('\n');
  return text;
}

void BM_GroupSwitches(benchmark::State& state) {
  const bool sorted = state.range(0) == 1;
  static const std::string kSwitching = SwitchingLines(false);
  static const std::string kSorted = SwitchingLines(true);
  const std::string_view text = sorted ? kSorted : kSwitching;
  for (auto _ : state) {
    OutlineWriter writer;
    writer.AddLines(text);
    benchmark::DoNotOptimize(writer.Finish()->Size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["s_per_text"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 80,000 distinct names of eight small letters, each a root or a child of "p": crafted, those
// whose paths fall in the first table within its first 1024 slots of 2^17 under kCraftedFor.
constexpr detail::HashKey kCraftedFor = {0x0123456789abcdefu, 0xfedcba9876543210u};

std::vector<std::string> CrowdingNames(bool crafted, bool siblings) {
  const std::uint32_t above =
      siblings ? detail::PathHash(kCraftedFor, detail::kTopPathHash, "p") : detail::kTopPathHash;
  std::mt19937_64 random(29);
  std::vector<std::string> names;
  while (names.size() < 80000) {
    std::string name(8, 'a');
    for (char& c : name) c = static_cast<char>('a' + random() % 26);
    const std::uint32_t hash = detail::PathHash(kCraftedFor, above, name);
    if (!crafted || ((hash >> 29) == 0 && ((hash >> 10) & 0x7f) == 0)) names.push_back((siblings ? "p/" : "") + name);
  }
  return names;
}

// Built as -m -s -d / builds, under the list's own key, as a run draws one.
void BM_CraftedNames(benchmark::State& state) {
  const bool crafted = state.range(0) == 1;
  const bool siblings = state.range(1) == 1;
  static const std::vector<std::string> kNames[2][2] = {
      {CrowdingNames(false, false), CrowdingNames(false, true)}, {CrowdingNames(true, false), CrowdingNames(true, true)}};
  const std::vector<std::string>& names = kNames[crafted][siblings];
  std::vector<ListTree::Code> codes;
  for (const std::string& name : names) codes.push_back({name, 0, std::nullopt});
  BuildOptions options;
  options.separator = "/";
  options.merge = options.caseSensitive = true;
  std::uint64_t probed = 0;
  for (auto _ : state) {
    ListTree list(options);
    for (std::size_t at = 0; at < codes.size(); at += 32768)
      list.AddAll(std::span(codes).subspan(at, std::min<std::size_t>(32768, codes.size() - at)));
    probed = list.SlotsProbed();
  }
  state.counters["slots_per_name"] = static_cast<double>(probed) / static_cast<double>(names.size());
  state.counters["s_per_name"] = benchmark::Counter(static_cast<double>(names.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_CraftedNames)->ArgNames({"crafted", "siblings"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDistinctRoots)->Arg(25000000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LoadBareLineFeeds)->Arg(100000000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TextEdits)->Arg(100000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupSwitches)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace pathtree
