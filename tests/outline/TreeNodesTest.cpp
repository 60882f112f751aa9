// The node collection on its own: where appended nodes go, the children index that is rebuilt
// lazily, edits in place, the capacity, what a view is told, and sizes that would break a
// recursive or wasteful layout.
#include "outline/TreeNodes.h"

#include "outline/Errors.h"

#include "EventLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The texts of a node's children, or of the top-level nodes for no node, joined by blanks.
std::string ChildTexts(const TTreeNodes& tree, TTreeNode node) {
  std::string texts;
  const int count = node ? node.Count() : tree.TopCount();
  for (int index = 0; index < count; ++index) {
    const TTreeNode child = node ? node.Item(index) : tree.TopItem(index);
    texts += (index ? " " : "") + std::string(child.Text());
  }
  return texts;
}

std::string RefusalOf(TTreeNodes& tree, TTreeNode parent, std::string_view text) {
  try {
    tree.AddChild(parent, text);
  } catch (const EOutOfResources& error) {
    return error.Message();
  }
  return "no error";
}

TEST(TTreeNodes, AppendsAsLastChildOrAsLastTopLevelNode) {
  TTreeNodes tree;
  const TTreeNode a = tree.AddChild({}, "A");
  const TTreeNode b = tree.AddChild(a, "B");
  const TTreeNode c = tree.AddChild(a, "");
  const TTreeNode d = tree.AddChild(c, "D");
  const TTreeNode e = tree.AddChild({}, "E");
  const TTreeNode f = tree.AddChild(a, "F");

  struct Expected {
    TTreeNode node;
    std::string_view text;
    TTreeNode parent;
    int level;
    int index;
    std::string_view children;
  };
  const Expected expected[] = {
      {a, "A", {}, 0, 0, "B  F"}, {b, "B", a, 1, 0, ""}, {c, "", a, 1, 1, "D"},
      {d, "D", c, 2, 0, ""},      {e, "E", {}, 0, 1, ""}, {f, "F", a, 1, 2, ""},
  };
  for (const Expected& x : expected) {
    SCOPED_TRACE("node " + std::to_string(x.node.Id()));
    EXPECT_EQ(x.node.Text(), x.text);
    EXPECT_EQ(x.node.Parent(), x.parent);
    EXPECT_EQ(x.node.Level(), x.level);
    EXPECT_EQ(x.node.Index(), x.index);
    EXPECT_EQ(ChildTexts(tree, x.node), x.children);
  }
  EXPECT_EQ(ChildTexts(tree, {}), "A E");
  EXPECT_EQ(tree.Count(), 6u);

  // Dense numbers in the order of adding.
  EXPECT_EQ(tree.Node(3), d);
  EXPECT_FALSE(tree.Node(6));
  EXPECT_FALSE(tree.TopItem(2));
  EXPECT_FALSE(tree.TopItem(-1));
  EXPECT_FALSE(a.Item(3));
  EXPECT_FALSE(a.Item(-1));
  EXPECT_FALSE(b.Item(0));
}

TEST(TTreeNodes, FindsChildrenAfterManyInterleavedAppends) {
  // Parents are picked at random among all nodes, and lookups come between the appends, so the
  // children index is built, outdated and rebuilt many times over.
  TTreeNodes tree;
  std::vector<std::vector<std::uint32_t>> children;  // expected children of each node, by id
  std::vector<std::uint32_t> top;
  std::mt19937 random(7);
  for (int step = 0; step < 3000; ++step) {
    const bool atTop = children.empty() || random() % 10 == 0;
    const auto parentId = atTop ? 0u : static_cast<std::uint32_t>(random() % children.size());
    const TTreeNode node = tree.AddChild(atTop ? TTreeNode() : tree.Node(parentId), std::to_string(step));
    ASSERT_EQ(node.Id(), children.size());
    (atTop ? top : children[parentId]).push_back(node.Id());
    children.emplace_back();

    if (random() % 50 == 0) {
      const auto probe = static_cast<std::uint32_t>(random() % children.size());
      const auto& expected = children[probe];
      if (!expected.empty()) {
        EXPECT_EQ(tree.Node(probe).Item(static_cast<int>(expected.size() - 1)).Id(), expected.back());
      }
    }
  }

  ASSERT_EQ(tree.TopCount(), static_cast<int>(top.size()));
  for (std::size_t index = 0; index < top.size(); ++index)
    EXPECT_EQ(tree.TopItem(static_cast<int>(index)).Id(), top[index]);
  for (std::uint32_t id = 0; id < children.size(); ++id) {
    const TTreeNode node = tree.Node(id);
    ASSERT_EQ(node.Count(), static_cast<int>(children[id].size())) << "node " << id;
    for (std::size_t index = 0; index < children[id].size(); ++index) {
      const TTreeNode child = node.Item(static_cast<int>(index));
      EXPECT_EQ(child.Id(), children[id][index]) << "node " << id << ", child " << index;
      EXPECT_EQ(child.Parent(), node);
      EXPECT_EQ(child.Index(), static_cast<int>(index));
      EXPECT_EQ(child.Level(), node.Level() + 1);
    }
  }
}

TEST(TTreeNodes, ClearRemovesEveryNodeAndStartsAfresh) {
  TTreeNodes tree;
  const TTreeNode a = tree.AddChild({}, "A");
  tree.AddChild(tree.AddChild(a, "B"), "C");
  tree.AddChild({}, "D");
  ASSERT_EQ(a.Item(0).Text(), "B");  // the children index exists before the clear

  tree.Clear();
  EXPECT_EQ(tree.Count(), 0u);
  EXPECT_EQ(tree.TopCount(), 0);
  EXPECT_FALSE(tree.TopItem(0));
  EXPECT_FALSE(tree.Node(0));

  const TTreeNode x = tree.AddChild({}, "X");
  tree.AddChild({}, "W");
  tree.AddChild(x, "Y");
  tree.AddChild(x, "Z");
  EXPECT_EQ(x.Id(), 0u);
  EXPECT_EQ(ChildTexts(tree, {}), "X W");
  EXPECT_EQ(ChildTexts(tree, x), "Y Z");
  EXPECT_EQ(ChildTexts(tree, tree.TopItem(1)), "");
}

struct TextEdit {
  const char* what;
  std::string_view text;
};

const TextEdit kTextEdits[] = {
    {"shorter", "Br"},
    {"the same length", "bRAVO"},
    {"longer", "Bravo, bravissimo"},
    {"empty", ""},
    {"with tabs, blanks and 8-bit bytes", "\t B \xe9\xff"},
};

TEST(TTreeNodes, SetTextChangesOnlyThatTextAndKeepsTheNodeInItsPlace) {
  for (const TextEdit& edit : kTextEdits) {
    SCOPED_TRACE(edit.what);
    TTreeNodes tree;
    const TTreeNode alpha = tree.AddChild({}, "Alpha");
    const TTreeNode bravo = tree.AddChild(alpha, "Bravo");
    tree.AddChild(bravo, "Charlie");
    const TTreeNode delta = tree.AddChild(alpha, "Delta");
    EventLog events(tree);
    tree.AddObserver(&events);

    tree.SetText(bravo, edit.text);
    EXPECT_EQ(bravo.Text(), edit.text);
    EXPECT_EQ(events.log, "T1");
    EXPECT_EQ(bravo.Parent(), alpha);
    EXPECT_EQ(bravo.Index(), 0);
    EXPECT_EQ(ChildTexts(tree, alpha), std::string(edit.text) + " Delta");
    EXPECT_EQ(ChildTexts(tree, bravo), "Charlie");
    EXPECT_EQ(ChildTexts(tree, {}), "Alpha");

    // Nodes added afterwards do not disturb the edited text, nor it theirs.
    tree.AddChild(delta, "Echo");
    EXPECT_EQ(bravo.Text(), edit.text);
    EXPECT_EQ(ChildTexts(tree, delta), "Echo");
    tree.RemoveObserver(&events);
  }
}

TEST(TTreeNodes, SetTextTakesTextThatLivesInTheTreeItself) {
  // A view that edits in place may hand back a piece of the node's own text, or another node's;
  // the text must be copied before its storage moves.
  TTreeNodes tree;
  const TTreeNode a = tree.AddChild({}, "Alphabet");
  const TTreeNode b = tree.AddChild(a, "");
  tree.SetText(a, a.Text().substr(5));
  EXPECT_EQ(a.Text(), "bet");

  const std::string longText(1000, 'x');
  const TTreeNode source = tree.AddChild({}, longText);
  for (int round = 0; round < 40; ++round) {
    tree.SetText(b, "");
    tree.SetText(b, source.Text());  // longer than before: the storage grows from inside
    ASSERT_EQ(b.Text(), longText) << "round " << round;
  }
  EXPECT_EQ(source.Text(), longText);
  EXPECT_EQ(a.Text(), "bet");
}

TEST(TTreeNodes, RefusesANodeBeyondItsCapacityAndAddsNothing) {
  TTreeNodes tree;
  tree.SetMaxNodes(3);
  const TTreeNode a = tree.AddChild({}, "A");
  tree.AddChild(a, "B");
  tree.AddChild({}, "C");
  EventLog events(tree);
  tree.AddObserver(&events);

  EXPECT_EQ(RefusalOf(tree, a, "D"), "Unable to insert an item");
  EXPECT_EQ(RefusalOf(tree, {}, "E"), "Unable to insert an item");
  EXPECT_EQ(tree.Count(), 3u);
  EXPECT_EQ(ChildTexts(tree, a), "B");
  EXPECT_EQ(ChildTexts(tree, {}), "A C");
  EXPECT_EQ(tree.UpdateCount(), 0);

  // Lowering the capacity keeps the nodes; raising it lets the next one in.
  tree.SetMaxNodes(1);
  EXPECT_EQ(tree.Count(), 3u);
  EXPECT_EQ(RefusalOf(tree, a, "D"), "Unable to insert an item");
  tree.SetMaxNodes(4);
  EXPECT_EQ(tree.AddChild(a, "D").Index(), 1);
  EXPECT_EQ(RefusalOf(tree, a, "E"), "Unable to insert an item");

  TTreeNodes none;
  none.SetMaxNodes(0);
  EXPECT_EQ(RefusalOf(none, {}, "A"), "Unable to insert an item");
  EXPECT_EQ(none.Count(), 0u);
}

TEST(TTreeNodes, DefaultCapacityIsWhatAViewAddressedByIntCanShow) {
  EXPECT_EQ(TTreeNodes().MaxNodes(), 2147483647u);
}

struct ObserverCase {
  const char* operations;  // words: begin, end, add, clear, mark, text
  const char* log;         // what the view is told
  int updateCount;         // the suspension count afterwards
};

const ObserverCase kObserverCases[] = {
    {"begin", "S", 1},
    {"begin begin end", "S", 1},
    {"begin begin end end", "S R", 0},
    {"end", "", 0},
    {"end begin", "S", 1},  // a stray resume does not take the count below 0
    {"mark", "M", 0},
    {"begin mark end", "S M R", 0},
    {"add", "S R", 0},  // a change made while drawing is on is a suspension of its own
    {"clear", "S R", 0},
    {"add add", "S R S R", 0},
    {"begin add add clear add end", "S R", 0},
    {"text", "T0", 0},
    {"begin text end", "S T0 R", 0},
};

TEST(TTreeNodes, TellsTheViewOfSuspensionsRepaintsAndTextChanges) {
  for (const ObserverCase& c : kObserverCases) {
    SCOPED_TRACE(c.operations);
    TTreeNodes tree;
    const TTreeNode first = tree.AddChild({}, "A");
    EventLog events(tree);
    tree.AddObserver(&events);
    std::istringstream operations(c.operations);
    for (std::string word; operations >> word;) {
      if (word == "begin") tree.BeginUpdate();
      if (word == "end") tree.EndUpdate();
      if (word == "add") tree.AddChild({}, "B");
      if (word == "clear") tree.Clear();
      if (word == "mark") tree.MarkForRepaint();
      if (word == "text") tree.SetText(first, "Z");
    }
    EXPECT_EQ(events.log, c.log);
    EXPECT_EQ(tree.UpdateCount(), c.updateCount);
    tree.RemoveObserver(&events);
  }
}

TEST(TTreeNodes, TellsEveryObserverUntilRemovedAndShowsTheNewNodeAtResume) {
  TTreeNodes tree;
  EventLog view(tree);
  EventLog other(tree);
  tree.AddObserver(&view);
  tree.AddObserver(&other);
  tree.AddChild({}, "A");
  EXPECT_EQ(view.nodesAtResume, 1u) << "the view repaints at resume and must find the node";
  tree.RemoveObserver(&other);
  tree.MarkForRepaint();
  EXPECT_EQ(view.log, "S R M");
  EXPECT_EQ(other.log, "S R");
  tree.RemoveObserver(&view);
}

TEST(TTreeNodes, BuildsAndTearsDownAMillionLevelChain) {
  constexpr int kDepth = 1'000'000;
  {
    TTreeNodes tree;
    TTreeNode deepest = tree.AddChild({}, "root");
    for (int level = 1; level < kDepth; ++level) deepest = tree.AddChild(deepest, "x");
    EXPECT_EQ(deepest.Level(), kDepth - 1);
    EXPECT_EQ(tree.TopCount(), 1);
    EXPECT_EQ(tree.Node(kDepth / 2).Item(0), tree.Node(kDepth / 2 + 1));

    int steps = 0;
    TTreeNode up = deepest;
    while (up.Parent()) {
      up = up.Parent();
      ++steps;
    }
    EXPECT_EQ(steps, kDepth - 1);
    EXPECT_EQ(up.Text(), "root");

    tree.Clear();
    EXPECT_EQ(tree.Count(), 0u);
    deepest = tree.AddChild({}, "root");
    for (int level = 1; level < kDepth; ++level) deepest = tree.AddChild(deepest, "y");
  }  // the destructor takes the chain down
}

TEST(TTreeNodes, HoldsAMillionNodesInAtMost48BytesEachBesidesTheirText) {
  constexpr std::uint32_t kNodes = 1'000'000;
  std::size_t textBytes = 0;
  for (std::uint32_t id = 0; id < kNodes; ++id) textBytes += id % 9;

  TTreeNodes tree;
  std::mt19937 random(11);
  const std::string texts(8, 't');
  for (std::uint32_t id = 0; id < kNodes; ++id) {
    // Mostly children of recent nodes, so that the tree is both wide and a few dozen levels deep.
    const bool atTop = id == 0 || random() % 100 == 0;
    const TTreeNode parent = atTop ? TTreeNode() : tree.Node(id - 1 - random() % std::min<std::uint32_t>(id, 4));
    tree.AddChild(parent, std::string_view(texts).substr(0, id % 9));
  }
  ASSERT_TRUE(tree.Node(1).Parent());
  tree.Node(0).Item(0);  // a view's lookup builds the children index, which counts too

  const std::size_t besidesText = tree.MemoryUsage() - textBytes;
  EXPECT_LE(besidesText, 48u * kNodes) << static_cast<double>(besidesText) / kNodes << " bytes per node";
}

}  // namespace
