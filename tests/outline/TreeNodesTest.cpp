// The node collection on its own: where appended nodes go, the children index, handles that
// outlive their nodes, misuse, edits in place, the capacity, what a view is told, reads from two
// threads, and sizes that would break a recursive or wasteful layout.
#include <pathtree/TreeNodes.h>

#include <pathtree/Errors.h>
#include <pathtree/OutlineLoader.h>

#include "EventLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <thread>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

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

TEST(TTreeNodes, CapacityStaysWithinWhatRowsAndNodeNumbersCanAddress) {
  // By default every node's row, and every count, fits the int by which a view addresses
  // rows, and one node more would not.
  const std::size_t byDefault = TTreeNodes().MaxNodes();
  EXPECT_EQ(static_cast<std::size_t>(static_cast<int>(byDefault)), byDefault);
  EXPECT_LT(static_cast<int>(byDefault + 1), 0);

  // No capacity goes past what 32-bit node numbers can name, one number being "no parent".
  struct CapacityCase {
    std::size_t asked;
    std::size_t taken;
  };
  const CapacityCase cases[] = {
      {0, 0},
      {3, 3},
      {std::size_t{0xFFFFFFFE}, std::size_t{0xFFFFFFFE}},
      {std::size_t{0xFFFFFFFF}, std::size_t{0xFFFFFFFF}},
      {std::size_t{1} << 32, std::size_t{0xFFFFFFFF}},
      {SIZE_MAX, std::size_t{0xFFFFFFFF}},
  };
  for (const CapacityCase& c : cases) {
    TTreeNodes tree;
    tree.SetMaxNodes(c.asked);
    EXPECT_EQ(tree.MaxNodes(), c.taken) << "asked for " << c.asked;
  }
}

TEST(TTreeNodes, OldHandlesNameNoNodeAfterClearOrANewLoad) {
  for (const bool byLoad : {false, true}) {
    SCOPED_TRACE(byLoad ? "a new load" : "Clear()");
    TTreeNodes tree;
    const TTreeNode a = tree.AddChild({}, "A");
    const TTreeNode b = tree.AddChild(a, "B");
    if (byLoad) {
      TStringStream source(std::string("X\r\n\tY\r\n"));
      LoadOutline(tree, source);
    } else {
      tree.Clear();
      tree.AddChild(tree.AddChild({}, "X"), "Y");
    }
    // The new nodes took the old numbers, but the old handles name none of them.
    ASSERT_EQ(tree.Node(1).Text(), "Y");
    for (const TTreeNode old : {a, b}) {
      EXPECT_FALSE(old);
      EXPECT_EQ(old, TTreeNode());
      EXPECT_NE(old, tree.Node(old.Id()));
      EXPECT_EQ(old.Text(), "");
      EXPECT_FALSE(old.Parent());
      EXPECT_EQ(old.Level(), -1);
      EXPECT_EQ(old.Count(), 0);
      EXPECT_FALSE(old.Item(0));
      EXPECT_EQ(old.Index(), -1);
    }
    EXPECT_THROW(tree.AddChild(a, "Z"), std::invalid_argument);
    EXPECT_THROW(tree.SetText(b, "Z"), std::invalid_argument);
    EXPECT_EQ(tree.Count(), 2u);
    EXPECT_EQ(tree.Node(1).Text(), "Y");
    EXPECT_EQ(tree.Node(0).Item(0), tree.Node(1));
  }
}

// What a write through a handle gave: "done", or the error's class and message.
std::string WriteOutcome(const std::function<void()>& write) {
  try {
    write();
  } catch (const EOutOfResources& error) {
    return "EOutOfResources: " + error.Message();
  } catch (const std::invalid_argument& error) {
    return std::string("std::invalid_argument: ") + error.what();
  }
  return "done";
}

TEST(TTreeNodes, HandlesThatNameNoNodeOfThisTreeFollowOneRule) {
  TTreeNodes tree;
  TTreeNodes other;
  const TTreeNode stale = tree.AddChild({}, "gone");
  tree.Clear();
  const TTreeNode a = tree.AddChild({}, "A");
  const TTreeNode foreign = other.AddChild({}, "other");
  TTreeNodes full;
  full.SetMaxNodes(1);
  const TTreeNode only = full.AddChild({}, "only");
  TTreeNodes tight;
  tight.SetMaxMemory(1);
  const TTreeNode first = tight.AddChild({}, "first");  // nothing held yet, so it is taken

  const std::string notParent = "std::invalid_argument: AddChild: the parent is not a node of this tree";
  const std::string notNode = "std::invalid_argument: SetText: the node is not a node of this tree";
  const std::string refused = "EOutOfResources: Unable to insert an item";
  struct MisuseCase {
    const char* what;
    TTreeNodes& target;
    std::function<void()> write;
    std::string outcome;
  };
  const MisuseCase cases[] = {
      {"AddChild under no node", tree, [&] { tree.AddChild({}, "top"); }, "done"},
      {"AddChild under an old handle", tree, [&] { tree.AddChild(stale, "x"); }, notParent},
      {"AddChild under another tree's node", tree, [&] { tree.AddChild(foreign, "x"); }, notParent},
      {"SetText of no node", tree, [&] { tree.SetText({}, "x"); }, notNode},
      {"SetText of an old handle", tree, [&] { tree.SetText(stale, "x"); }, notNode},
      {"SetText of another tree's node", tree, [&] { tree.SetText(foreign, "x"); }, notNode},
      {"AddChild beyond MaxNodes", full, [&] { full.AddChild(only, "x"); }, refused},
      {"AddChild beyond MaxMemory", tight, [&] { tight.AddChild(first, "x"); }, refused},
      {"SetText in a full tree", full, [&] { full.SetText(only, "longer than before"); }, "done"},
  };
  for (const MisuseCase& c : cases) {
    SCOPED_TRACE(c.what);
    EventLog events(c.target);
    c.target.AddObserver(&events);
    const std::size_t count = c.target.Count();
    const std::string outcome = WriteOutcome(c.write);
    EXPECT_EQ(outcome, c.outcome);
    if (outcome != "done") {
      EXPECT_EQ(c.target.Count(), count) << "a refused write changes nothing";
      EXPECT_EQ(events.log, "") << "and tells the view nothing";
    }
    EXPECT_EQ(c.target.UpdateCount(), 0);
    c.target.RemoveObserver(&events);
  }
  EXPECT_EQ(a.Text(), "A");
  EXPECT_EQ(foreign.Text(), "other") << "a write through another tree's handle leaves that tree alone";
  EXPECT_EQ(only.Text(), "longer than before");
  EXPECT_EQ(tight.Count(), 1u);

  // Reads through such handles all give what no node gives.
  for (const TTreeNode handle : {TTreeNode(), stale}) {
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.Text(), "");
    EXPECT_EQ(handle.Level(), -1);
    EXPECT_EQ(handle.Index(), -1);
    EXPECT_EQ(handle.Count(), 0);
    EXPECT_FALSE(handle.Item(0));
    EXPECT_FALSE(handle.Parent());
  }
}

TEST(TTreeNodes, EditingATextBackAndForthKeepsTheModelSmall) {
  // One node's text goes between a thousand bytes and one, a hundred thousand times: fifty
  // million bytes written in all, which the tree must not go on holding.
  TTreeNodes tree;
  const TTreeNode top = tree.AddChild({}, "top");
  const TTreeNode edited = tree.AddChild(top, "a");
  const TTreeNode after = tree.AddChild(top, "after");
  const std::string longText(1000, 'x');
  for (int edit = 0; edit < 100000; ++edit) {
    tree.SetText(edited, edit % 2 ? std::string_view("b") : std::string_view(longText));
    ASSERT_LE(tree.MemoryUsage(), 16384u) << "after edit " << edit;
  }
  EXPECT_EQ(edited.Text(), "b");
  EXPECT_EQ(top.Text(), "top") << "packing the texts keeps every other node's text";
  EXPECT_EQ(after.Text(), "after");
  tree.SetText(edited, longText);
  EXPECT_EQ(edited.Text(), longText);
}

TEST(TTreeNodes, TwoThreadsReadOneTreeAtOnce) {
  // The tree is filled with drawing suspended, so that the children index is due when drawing
  // resumes; then two threads walk the whole tree at once, by child lookup, and must both find
  // every node where it was added. Run under ThreadSanitizer, this also shows that no read writes.
  TTreeNodes tree;
  std::vector<std::uint32_t> parentOf;
  {
    DrawingSuspension suspension(tree);
    std::mt19937 random(5);
    for (std::uint32_t id = 0; id < 100000; ++id) {
      const bool atTop = id == 0 || random() % 50 == 0;
      const std::uint32_t parent = atTop ? 0 : static_cast<std::uint32_t>(random() % id);
      tree.AddChild(atTop ? TTreeNode() : tree.Node(parent), std::to_string(id));
      parentOf.push_back(atTop ? 0xFFFFFFFF : parent);
    }
  }
  const auto walk = [&tree](std::vector<std::uint32_t>& found) {
    // Every node, reached from the top by Item, gives its parent's number.
    std::vector<TTreeNode> pending;
    for (int index = 0; index < tree.TopCount(); ++index) pending.push_back(tree.TopItem(index));
    while (!pending.empty()) {
      const TTreeNode node = pending.back();
      pending.pop_back();
      found[node.Id()] = node.Parent() ? node.Parent().Id() : 0xFFFFFFFF;
      for (int index = 0; index < node.Count(); ++index) pending.push_back(node.Item(index));
    }
  };
  std::vector<std::uint32_t> first(parentOf.size(), 0), second(parentOf.size(), 0);
  std::thread one(walk, std::ref(first));
  std::thread two(walk, std::ref(second));
  one.join();
  two.join();
  EXPECT_EQ(first, parentOf);
  EXPECT_EQ(second, parentOf);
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

    const std::size_t heldByTheChain = tree.MemoryUsage();
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0u);
    EXPECT_FALSE(up) << "the clear ended every handle";
    EXPECT_LE(tree.MemoryUsage(), 1024u) << "of " << heldByTheChain << " bytes, the clear gave back all but the tables";

    // A second chain in the emptied tree is whole again, then goes down with the tree.
    deepest = tree.AddChild({}, "root");
    for (int level = 1; level < kDepth; ++level) deepest = tree.AddChild(deepest, "y");
    EXPECT_EQ(deepest.Level(), kDepth - 1);
    EXPECT_EQ(tree.Count(), static_cast<std::size_t>(kDepth));
    EXPECT_EQ(tree.Node(kDepth / 2).Text(), "y");
    EXPECT_EQ(tree.Node(kDepth / 2).Item(0), tree.Node(kDepth / 2 + 1));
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

}  // namespace pathtree
