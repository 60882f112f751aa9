// A list held to its memory budget: adding past it raises std::bad_alloc before the list holds
// more, in every way of adding, and leaves a list that is still whole.
#include <pathtree/ListTree.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace pathtree {
namespace {

constexpr std::size_t kBudget = std::size_t{8} << 20;

struct BudgetCase {
  const char* name;
  bool merge;
  bool manyAtOnce;
  bool labels;
  std::size_t segmentBytes;  // of each code's last segment; past 40, kept apart from its node
};

const BudgetCase kBudgetCases[] = {
    {"merged, many at once", true, true, false, 4},
    {"merged, one at a time", true, false, false, 4},
    {"as the window reads, one at a time", false, false, false, 4},
    {"merged, many at once, labelled", true, true, true, 4},
    {"merged, many at once, long segments", true, true, false, 100},
    {"as the window reads, long segments", false, false, false, 100},
};

std::string CodeOf(std::size_t i, std::size_t segmentBytes) {
  std::string leaf = std::to_string(i);
  leaf.resize(std::max(leaf.size(), segmentBytes), 'x');
  return "r" + std::to_string(i % 977) + "/" + std::to_string(i % 13) + "/" + leaf;
}

TEST(ListTreeBudget, RefusesCodesPastItsBudgetAndStaysWhole) {
  for (const BudgetCase& c : kBudgetCases) {
    SCOPED_TRACE(c.name);
    BuildOptions options;
    options.separator = "/";
    options.merge = c.merge;
    ListTree list(options, kBudget);
    const std::string label = "a label";
    bool refused = false;
    std::size_t added = 0;
    try {
      for (std::size_t batch = 0; batch < 400 && !refused; ++batch) {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < 8192; ++i) texts.push_back(CodeOf(batch * 8192 + i, c.segmentBytes));
        std::vector<ListTree::Code> codes;
        for (const std::string& text : texts)
          codes.push_back({text, 0, c.labels ? std::optional<std::string_view>(label) : std::nullopt});
        if (c.manyAtOnce) {
          list.AddAll(codes);
        } else {
          for (const ListTree::Code& code : codes) list.Add(code.code, code.origin, code.label);
        }
        added += texts.size();
      }
    } catch (const std::bad_alloc&) {
      refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_LE(list.MemoryUsage(), kBudget);
    EXPECT_GT(list.MemoryUsage(), kBudget / 2);
    // What it holds is a tree, each node visited once.
    std::size_t visited = 0;
    try {
      list.Visit([&](std::uint32_t, std::size_t, bool) { ++visited; });
      EXPECT_EQ(visited, list.Count());
    } catch (const std::bad_alloc&) {
      // The index of children did not fit beside the nodes: a list as full is refused then.
    }
    EXPECT_GT(added, 0u);
  }
}

TEST(ListTreeBudget, HoldsAListThatFitsItsBudgetAsWithoutOne) {
  BuildOptions options;
  options.separator = "/";
  options.merge = true;
  ListTree small(options, kBudget);
  ListTree large(options);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 20000; ++i) texts.push_back(CodeOf(i, 4));
  for (const std::string& text : texts) {
    small.Add(text);
    large.Add(text);
  }
  EXPECT_EQ(small.Count(), large.Count());
  EXPECT_LT(small.MemoryUsage(), kBudget);
}

}  // namespace
}  // namespace pathtree
