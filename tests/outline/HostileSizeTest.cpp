// Inputs far larger or deeper than any real list: each must finish with the right result, or
// with the documented failure, without exhausting the machine, and with memory in proportion to
// what it makes. The heap is measured by counting every block that operator new hands out in
// this test program, at the size that malloc really gives it.
#include <pathtree/Errors.h>
#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

using namespace pathtree;

namespace {

std::atomic<std::size_t> g_heapBytes{0};
std::atomic<std::size_t> g_heapPeak{0};

void* CountedAllocation(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  const std::size_t now = g_heapBytes += malloc_usable_size(block);
  std::size_t peak = g_heapPeak.load();
  while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }

// GCC cannot see that these free() calls pair with the malloc() in the operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
  if (!block) return;
  g_heapBytes -= malloc_usable_size(block);
  std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
#pragma GCC diagnostic pop

namespace {

// The most heap bytes held at once while it lives, above what was held when it was made.
class HeapPeak {
public:
  HeapPeak() : base_(g_heapBytes.load()) { g_heapPeak = base_; }
  std::size_t Bytes() const { return g_heapPeak.load() - base_; }

private:
  std::size_t base_;
};

constexpr std::size_t kTenMegabytes = 10u << 20;

TEST(HostileSize, BuildsACodeOfTenMegabytes) {
  const std::string segment(kTenMegabytes, 'x');
  EXPECT_EQ(BuildOutline(std::vector<std::string>{segment})->DataString(), segment + "\r\n");

  // Ten thousand segments of a kilobyte each: the text holds one line per depth.
  std::string code;
  const std::string kilobyte(1000, 'k');
  for (int depth = 0; depth < 10000; ++depth) code += (depth ? "-" : "") + kilobyte;
  const std::string text = BuildOutline(std::vector<std::string>{code})->DataString();
  const std::size_t tabs = 10000u * 9999u / 2;
  EXPECT_EQ(text.size(), tabs + 10000u * 1002u);
  EXPECT_EQ(text.substr(text.size() - 1002 - 9999, 9999), std::string(9999, '\t'));
}

TEST(HostileSize, RefusesACodeWhoseOutlineOutgrowsTheLimit) {
  // Five million one-letter segments would need over ten terabytes of tabs.
  std::string code;
  code.reserve(kTenMegabytes);
  while (code.size() < kTenMegabytes) code += "a-";
  EXPECT_THROW(BuildOutline(std::vector<std::string>{code}), std::bad_alloc);
}

TEST(HostileSize, BuildsAMillionGroups) {
  std::vector<std::string> codes;
  std::string expected;
  for (int root = 0; root < 1000000; ++root) {
    codes.push_back("r" + std::to_string(root));
    expected += codes.back() + "\r\n";
  }
  // The same roots again in other letter case add nothing.
  for (int root = 0; root < 1000000; root += 7) codes.push_back("R" + std::to_string(root));
  EXPECT_EQ(BuildOutline(codes)->DataString(), expected);
}

struct BuildShape {
  const char* what;
  std::vector<std::string> codes;
};

std::vector<BuildShape> BuildShapes() {
  std::vector<BuildShape> shapes(3);
  // Distinct roots of nine characters, the shape that once took 17 times its outline: as many
  // as fit a quick test; the benchmark takes 25 million.
  shapes[0].what = "a quarter of a million distinct roots";
  for (int root = 0; root < 250000; ++root) shapes[0].codes.push_back("r" + std::to_string(10000000 + root));
  // A sorted list of deep codes, as the window holds one.
  shapes[1].what = "sorted codes five levels deep";
  for (int code = 0; code < 200000; ++code)
    shapes[1].codes.push_back(std::to_string(code / 4000) + "-" + std::to_string(code / 400) + "-" + std::to_string(code / 40) + "-" +
                              std::to_string(code / 4) + "-" + std::to_string(code));
  // Groups written again and again, one short line each time, so every line is a stretch apart.
  shapes[2].what = "a thousand groups taking turns";
  for (int code = 0; code < 200000; ++code)
    shapes[2].codes.push_back("g" + std::to_string(code % 1000) + "-" + std::to_string(code / 1000) + "-x");
  return shapes;
}

TEST(HostileSize, BuildsWithinThreeTimesItsOutline) {
  for (const BuildShape& shape : BuildShapes()) {
    SCOPED_TRACE(shape.what);
    const HeapPeak peak;
    const std::size_t outline = BuildOutline(shape.codes)->Size();
    EXPECT_LE(peak.Bytes(), 3 * outline) << static_cast<double>(peak.Bytes()) / static_cast<double>(outline) << " times the outline";
  }
}

TEST(HostileSize, LoadsWithinTheModelsOwnSizeAndAFewKilobytes) {
  struct LoadShape {
    const char* what;
    std::string text;
  };
  std::string deep;
  for (int line = 0; line < 200000; ++line) deep.append(static_cast<std::size_t>(line % 30), '\t').append("node\r\n");
  const LoadShape shapes[] = {
      {"a million bare line feeds", std::string(1000000, '\n')},
      {"lines thirty levels deep", deep},
  };
  for (const LoadShape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    TTreeNodes tree;
    TStringStream source(shape.text);
    const HeapPeak peak;
    LoadOutline(tree, source);
    ASSERT_GT(tree.Count(), 0u);
    EXPECT_LE(peak.Bytes(), tree.MemoryUsage() + 16384) << "the model holds " << tree.MemoryUsage() << " bytes";
  }
}

TEST(HostileSize, LoadStopsAtTheTreesMemoryLimitAndKeepsWhatItMade) {
  TTreeNodes tree;
  tree.SetMaxMemory(std::size_t{4} << 20);
  TStringStream source(std::string(1000000, '\n'));
  try {
    LoadOutline(tree, source);
    FAIL() << "the load took " << tree.MemoryUsage() << " bytes";
  } catch (const EOutOfResources& error) {
    EXPECT_EQ(error.Message(), "Unable to insert an item");
  }
  EXPECT_GT(tree.Count(), 50000u);
  EXPECT_LT(tree.Count(), 1000000u);
  EXPECT_LE(tree.MemoryUsage(), (std::size_t{4} << 20) + (std::size_t{1} << 20)) << "one block past the limit at most";
  EXPECT_EQ(tree.TopItem(static_cast<int>(tree.Count()) - 1).Text(), "");
  EXPECT_EQ(tree.UpdateCount(), 0);
}

TEST(HostileSize, LoadsALineOfTenMegabytes) {
  TTreeNodes tree;
  TStringStream source("A\r\n\t" + std::string(kTenMegabytes, 'y'));
  LoadOutline(tree, source);
  ASSERT_EQ(tree.Count(), 2u);
  EXPECT_EQ(tree.TopItem(0).Item(0).Text().size(), kTenMegabytes);
}

TEST(HostileSize, ReportsALevelOfAHundredThousandTabs) {
  TTreeNodes tree;
  TStringStream source("A\r\n" + std::string(100000, '\t') + "B\r\n");
  try {
    LoadOutline(tree, source);
    FAIL() << "no level failure";
  } catch (const ETreeViewError& error) {
    EXPECT_EQ(error.Message(), "Invalid level (100000) for item \"B\"");
  }
  EXPECT_EQ(tree.Count(), 1u);
}

TEST(HostileSize, LoadsAnOutlineTenThousandLevelsDeep) {
  // Every line one level deeper than the one before; the text grows with the square of the
  // depth, so ten thousand levels already take fifty million tabs.
  constexpr int kDepth = 10000;
  std::string text;
  for (int level = 0; level < kDepth; ++level) text += std::string(static_cast<std::size_t>(level), '\t') + "n\r\n";
  TTreeNodes tree;
  TStringStream source(std::move(text));
  LoadOutline(tree, source);
  ASSERT_EQ(tree.Count(), static_cast<std::size_t>(kDepth));
  TTreeNode deepest = tree.Node(kDepth - 1);
  EXPECT_EQ(deepest.Level(), kDepth - 1);
  int ancestors = 0;
  for (TTreeNode up = deepest.Parent(); up; up = up.Parent()) ++ancestors;
  EXPECT_EQ(ancestors, kDepth - 1);
}

}  // namespace
