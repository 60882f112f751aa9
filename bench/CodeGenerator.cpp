#include "bench/CodeGenerator.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace pathtree {

namespace {

constexpr int kMinDepth = 2;  // Segments of the shortest code.
constexpr int kMaxDepth = 8;  // Segments of the longest code.
constexpr int kMinFanout = 5;
constexpr int kMaxFanout = 20;
constexpr std::uint64_t kSeed = 20240601;
// Chance, in percent, that a node with a given number of segments (the index) is a leaf: none
// above kMinDepth, every one at kMaxDepth, and rising in between, so that codes of every length
// occur instead of nearly all being kMaxDepth long. Tuned, with the chance that an inner node is
// a code of its own too, so that a million codes are about 15 MB with about 1.1 million distinct
// prefixes.
constexpr std::uint64_t kLeafPercent[kMaxDepth + 1] = {0, 0, 10, 30, 50, 65, 80, 92, 100};
constexpr std::uint64_t kInnerCodePercent = 10;

// splitmix64: the same numbers with every compiler and standard library.
class Random {
public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  bool Percent(std::uint64_t percent) { return Next() % 100 < percent; }
  // Uniform in [low, high]; the modulo bias is far too small to matter here.
  int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1)); }

private:
  std::uint64_t state_;
};

// Walks the tree until the stop rule holds right after a code was written, so that every node
// visited is a prefix of some written code.
class TreeWalk {
public:
  TreeWalk(std::size_t limit, bool countPrefixes) : limit_(limit), countPrefixes_(countPrefixes) {}

  CodeList Run() {
    for (int root = 1; !done_; ++root) {
      path_ = std::to_string(root);
      Visit(1);
    }
    std::sort(list_.codes.begin(), list_.codes.end());
    return std::move(list_);
  }

private:
  // Depth is the number of segments of the node's code; the recursion is at most kMaxDepth deep.
  void Visit(int depth) {
    ++list_.prefixes;
    if (random_.Percent(kLeafPercent[depth])) {
      Emit();
      return;
    }
    if (depth >= kMinDepth && random_.Percent(kInnerCodePercent)) Emit();
    const int fanout = Fanout();
    const std::size_t length = path_.size();
    for (int child = 1; child <= fanout && !done_; ++child) {
      path_.resize(length);
      path_ += '-';
      path_ += std::to_string(child);
      Visit(depth + 1);
    }
    path_.resize(length);
  }

  // Small fanouts are more common than large ones.
  int Fanout() { return std::min(random_.Between(kMinFanout, kMaxFanout), random_.Between(kMinFanout, kMaxFanout)); }

  void Emit() {
    list_.codes.push_back(path_);
    list_.bytes += path_.size();
    done_ = (countPrefixes_ ? list_.prefixes : list_.codes.size()) >= limit_;
  }

  const std::size_t limit_;
  const bool countPrefixes_;
  Random random_{kSeed};
  CodeList list_;
  std::string path_;
  bool done_ = false;
};

}  // namespace

CodeList GenerateCodes(std::size_t codeCount) {
  if (codeCount == 0) return {};
  return TreeWalk(codeCount, false).Run();
}

CodeList GenerateCodesWithPrefixes(std::size_t prefixCount) {
  if (prefixCount == 0) return {};
  return TreeWalk(prefixCount, true).Run();
}

}  // namespace pathtree
