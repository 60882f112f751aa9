// Running out of memory at every allocation in turn. This executable replaces the global
// allocation functions, so it is built apart from the other tests.
#include <pathtree/ListTree.h>
#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>

#include "tests/support/Fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using namespace pathtree;

namespace {

// Allocations still allowed before the next one fails; negative when none is set to fail.
// Counted on every thread, since a list builds on several.
std::atomic<long> g_allowance = -1;
std::atomic<long> g_live = 0;  // blocks allocated and not yet freed

}  // namespace

void* operator new(std::size_t size) {
  long allowance = g_allowance;
  while (allowance > 0 && !g_allowance.compare_exchange_weak(allowance, allowance - 1)) {
  }
  if (allowance == 0) throw std::bad_alloc();
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  ++g_live;
  return block;
}

// GCC cannot see that this free() pairs with the malloc() in operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
  if (!block) return;
  --g_live;
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
#pragma GCC diagnostic pop

namespace {

class AllocationLimit {
public:
  explicit AllocationLimit(long allowance) { g_allowance = allowance; }
  ~AllocationLimit() { g_allowance = -1; }
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

// The window's codes, and one whose segment is too long for any small buffer.
const std::vector<std::string> kCodes = [] {
  std::vector<std::string> codes = kWindowCodes;
  codes.emplace_back("\"long quoted segment of many bytes\"-x");
  return codes;
}();

TEST(OutOfMemory, BuildOutlinePassesBadAllocOnAndLeaksNothing) {
  const std::string expected(BuildOutline(kCodes)->DataString());
  bool completed = false;
  for (long allowance = 0; !completed; ++allowance) {
    ASSERT_LT(allowance, 10000) << "the build never completed";
    const long liveBefore = g_live;
    try {
      std::unique_ptr<TStringStream> stream;
      {
        AllocationLimit limit(allowance);
        stream = BuildOutline(kCodes);
      }
      EXPECT_EQ(stream->DataString(), expected);
      completed = true;
    } catch (const std::bad_alloc&) {
      // The platform's error, unchanged: nothing of the builder's own wraps it.
    }
    EXPECT_EQ(g_live, liveBefore) << "allocation " << allowance << " failed and something leaked";
  }
}

class DrawingCount : public TTreeNodesObserver {
public:
  void DrawingResumed() noexcept override { ++resumed; }
  int resumed = 0;
};

TEST(OutOfMemory, LoadOutlineResumesDrawingAndKeepsTheEarlierNodes) {
  const std::string text = BuildOutline(kCodes)->DataString();
  TTreeNodes complete;
  TStringStream completeSource(text);
  LoadOutline(complete, completeSource);

  bool completed = false;
  for (long allowance = 0; !completed; ++allowance) {
    ASSERT_LT(allowance, 10000) << "the load never completed";
    TTreeNodes tree;
    DrawingCount drawing;
    tree.AddObserver(&drawing);
    TStringStream source(text);
    try {
      AllocationLimit limit(allowance);
      LoadOutline(tree, source);
      completed = true;
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(tree.UpdateCount(), 0) << "allocation " << allowance;
    EXPECT_EQ(drawing.resumed, 1) << "allocation " << allowance;
    // Nodes are added in line order, so whatever a failed load kept must be the first nodes of
    // the complete tree, each with its text and under its parent.
    ASSERT_LE(tree.Count(), complete.Count());
    for (std::uint32_t id = 0; id < tree.Count(); ++id) {
      const TTreeNode kept = tree.Node(id);
      const TTreeNode full = complete.Node(id);
      EXPECT_EQ(kept.Text(), full.Text()) << "allocation " << allowance << ", node " << id;
      EXPECT_EQ(kept.Parent().Id(), full.Parent().Id()) << "allocation " << allowance << ", node " << id;
      EXPECT_EQ(kept.Level(), full.Level()) << "allocation " << allowance << ", node " << id;
    }
    if (completed) {
      EXPECT_EQ(tree.Count(), complete.Count());
    }
  }
}

TEST(OutOfMemory, SetTextKeepsEveryTextWholeWhenMemoryRunsOut) {
  // The edits make the texts outgrow their place and then leave most bytes unused, so that the
  // tree packs its texts; an allocation may fail at any point of that.
  const std::string longText(300, 'L');
  const std::vector<std::string> edits = {longText, "s", longText + longText, "t", ""};
  bool completed = false;
  for (long allowance = 0; !completed; ++allowance) {
    ASSERT_LT(allowance, 10000) << "the edits never completed";
    TTreeNodes tree;
    const TTreeNode a = tree.AddChild({}, "alpha");
    const TTreeNode b = tree.AddChild(a, "bravo");
    const TTreeNode c = tree.AddChild(a, "charlie");
    std::size_t done = 0;
    try {
      AllocationLimit limit(allowance);
      for (; done < edits.size(); ++done) tree.SetText(b, edits[done]);
      completed = true;
    } catch (const std::bad_alloc&) {
    }
    // A failed edit changes nothing: the node keeps the text of the last edit that was made.
    EXPECT_EQ(b.Text(), done == 0 ? "bravo" : edits[done - 1]) << "allocation " << allowance;
    EXPECT_EQ(a.Text(), "alpha") << "allocation " << allowance;
    EXPECT_EQ(c.Text(), "charlie") << "allocation " << allowance;
  }
}

// A batch large enough to be found and made on several threads, whose paths come back within
// it, with labels and long segments: whatever a failed AddAll left, adding the batch again gives
// the list that adding it once does.
TEST(OutOfMemory, ListTreeAddAllLeavesAListThatTheSameCodesComplete) {
  std::vector<std::string> codes;
  for (int i = 0; i < 6000; ++i)
    codes.push_back("r" + std::to_string(i % 3) + "/" + std::to_string(i % 97) + "/" + std::to_string(i % 13) +
                    (i % 50 == 0 ? "/a segment longer than a node holds, of many bytes" : ""));
  std::vector<ListTree::Code> batch;
  for (std::size_t i = 0; i < codes.size(); ++i)
    batch.push_back({codes[i], i, i % 4 == 0 ? std::optional<std::string_view>(codes[i]) : std::nullopt});
  const BuildOptions options{"/", true, false, SiblingOrder::Input, false};
  ListTree once(options);
  once.Add("r0/0", 0);
  once.AddAll(batch);
  TTreeNodes expected;
  const std::vector<std::uint32_t> expectedSources = once.Fill(expected);

  bool completed = false;
  for (long allowance = 0; !completed; ++allowance) {
    ASSERT_LT(allowance, 100000) << "AddAll never completed";
    ListTree list(options);
    list.Add("r0/0", 0);  // a node from before, which every failure must keep
    try {
      AllocationLimit limit(allowance);
      list.AddAll(batch);
      completed = true;
    } catch (const std::bad_alloc&) {
      list.AddAll(batch);
    }
    TTreeNodes tree;
    const std::vector<std::uint32_t> sources = list.Fill(tree);
    ASSERT_EQ(tree.Count(), expected.Count()) << "allocation " << allowance;
    for (std::uint32_t id = 0; id < tree.Count(); ++id) {
      ASSERT_EQ(tree.Node(id).Text(), expected.Node(id).Text()) << "allocation " << allowance << ", node " << id;
      ASSERT_EQ(tree.Node(id).Level(), expected.Node(id).Level()) << "allocation " << allowance << ", node " << id;
      ASSERT_EQ(list.Origin(sources[id]), once.Origin(expectedSources[id])) << "allocation " << allowance << ", node " << id;
      ASSERT_EQ(list.Label(sources[id]), once.Label(expectedSources[id])) << "allocation " << allowance << ", node " << id;
    }
  }
}

}  // namespace
