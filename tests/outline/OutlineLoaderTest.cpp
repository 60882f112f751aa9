// Filling a tree from outline text. Trees are written in the notation of tests/support/Fixture.h,
// "A(B(C)) D".
#include <pathtree/OutlineLoader.h>

#include <pathtree/Errors.h>
#include <pathtree/OutlineBuilder.h>
#include <pathtree/StringStream.h>
#include <pathtree/TreeNodes.h>

#include "EventLog.h"
#include "tests/support/Fixture.h"
#include "tests/support/Reference.h"
#include "tests/support/TreeMatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

namespace {

using namespace std::string_view_literals;

// Every node's parent, position and level agree with the lists of children it is found in.
testing::AssertionResult LinksAgree(const TTreeNodes& tree) {
  std::size_t reached = 0;
  for (int index = 0; index < tree.TopCount(); ++index) {
    const TTreeNode top = tree.TopItem(index);
    if (top.Parent() || top.Level() != 0 || top.Index() != index)
      return testing::AssertionFailure() << "top-level node " << index << " is out of place";
  }
  reached += static_cast<std::size_t>(tree.TopCount());
  for (std::uint32_t id = 0; id < tree.Count(); ++id) {
    const TTreeNode node = tree.Node(id);
    for (int index = 0; index < node.Count(); ++index) {
      const TTreeNode child = node.Item(index);
      if (child.Parent() != node || child.Index() != index || child.Level() != node.Level() + 1)
        return testing::AssertionFailure() << "child " << index << " of node " << id << " is out of place";
    }
    reached += static_cast<std::size_t>(node.Count());
  }
  if (reached != tree.Count()) return testing::AssertionFailure() << reached << " of " << tree.Count() << " nodes reached";
  return testing::AssertionSuccess();
}

// How a load ended: the class of its exception ("none" when it succeeded) and its message.
struct Outcome {
  std::string error = "none";
  std::string message;
};

Outcome Load(TTreeNodes& tree, TStringStream& source) {
  try {
    LoadOutline(tree, source);
  } catch (const ETreeViewError& error) {
    return {"ETreeViewError", error.Message()};
  } catch (const EOutOfResources& error) {
    return {"EOutOfResources", error.Message()};
  }
  return {};
}

// What the view is told by one load, given whether its caller had suspended drawing already.
std::string ViewLogOfLoad(bool callerSuspended, bool failed) {
  if (callerSuspended) return failed ? "M" : "";
  return failed ? "S R M" : "S R";
}

// The content a load must remove first.
void FillWithOldContent(TTreeNodes& tree) {
  const TTreeNode old = tree.AddChild({}, "old");
  tree.AddChild(old, "older");
  tree.AddChild({}, "gone");
}

struct LoadCase {
  const char* what;
  std::string_view source;
  std::string_view tree;             // after the load
  const char* levelError = nullptr;  // the exact message of the ETreeViewError, if the load fails
  std::size_t position = 0;          // where the stream stands when the load starts
  int loads = 1;                     // loads of the same text in a row
};

const LoadCase kLoadCases[] = {
    {"an empty source", "", ""},
    {"a source whose first character is NUL", "\0A\r\nB\r\n"sv, ""},
    {"one CR LF only", "\r\n", "''"},
    {"a last line without a line end", "A\r\nB", "A B"},
    {"a line end at the very end makes no empty line", "A\n", "A"},
    {"lone LF and lone CR end lines", "A\nB\rC", "A B C"},
    {"A LF CR B", "A\n\rB", "A '' B"},
    {"A CR CR LF B", "A\r\r\nB", "A '' B"},
    {"NUL ends the text", "A\r\n\tB\0C\r\n"sv, "A(B)"},
    {"an indented first line", "\t\tA\r\n\tB\r\n\t\tC\r\n", "A(B(C))"},
    {"two tabs too deep", "A\r\n\t\tB\r\n", "A", "Invalid level (2) for item \"B\""},
    {"two blanks too deep", "A\r\n  B\r\n", "A", "Invalid level (2) for item \"B\""},
    {"tabs and blanks mixed, blanks after the item", "A\r\n\t\t  B  \r\n", "A", "Invalid level (4) for item \"B  \""},
    {"an empty line between children", "A\r\n\tB\r\n\r\n\tC\r\n", "A(B) ''(C)"},
    {"a tab alone", "A\r\n\t\r\n", "A('')"},
    {"a first line of blanks only", "   \r\nA\r\n", "'' A"},
    {"a line of blanks only too deep", "A\r\n \t\r\n", "A", "Invalid level (2) for item \"\""},
    {"blanks and tabs inside the item stay", "A\r\n\tB\t C \r\n", "A('B\t C ')"},
    {"up three levels to the top", "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\nE\r\n", "A(B(C(D))) E"},
    {"up two levels to the middle", "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\n\tE\r\n", "A(B(C(D)) E)"},
    {"equal texts are not merged", "A\r\nA\r\n\tB\r\n\tB\r\n", "A A(B B)"},
    {"the window's outline twice in a row", kWindowOutline, kWindowTree, nullptr, 0, 2},
    {"from the stream's position", "AB\r\n\tC", "B(C)", nullptr, 1},
    {"a level failure on the fifth line", "A\r\n\tB\r\n\t\tC\r\nD\r\n\t\t\tE\r\nF\r\n", "A(B(C)) D",
     "Invalid level (3) for item \"E\""},
};

TEST(LoadOutline, ReadsEveryKindOfOutlineTextAsTheRulesSay) {
  for (const LoadCase& c : kLoadCases) {
    for (const bool callerSuspended : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (callerSuspended ? ", drawing suspended by the caller" : ""));
      TTreeNodes tree;
      FillWithOldContent(tree);
      EventLog view(tree);
      tree.AddObserver(&view);
      if (callerSuspended) tree.BeginUpdate();

      Outcome outcome;
      for (int load = 0; load < c.loads; ++load) {
        view.log.clear();
        TStringStream source{std::string(c.source)};
        source.Seek(static_cast<std::ptrdiff_t>(c.position), TSeekOrigin::soBeginning);
        outcome = Load(tree, source);
        EXPECT_EQ(source.Position(), source.Size()) << "the stream is read to its end";
        EXPECT_EQ(source.DataString(), c.source) << "the stream is only read";
      }

      EXPECT_EQ(TreeNotation(tree), c.tree);
      EXPECT_TRUE(LinksAgree(tree));
      EXPECT_EQ(outcome.error, c.levelError ? "ETreeViewError" : "none");
      EXPECT_EQ(outcome.message, c.levelError ? c.levelError : "");
      EXPECT_EQ(tree.UpdateCount(), callerSuspended ? 1 : 0);
      EXPECT_EQ(view.log, ViewLogOfLoad(callerSuspended, c.levelError != nullptr));
      if (!callerSuspended) {
        EXPECT_EQ(view.nodesAtResume, tree.Count()) << "the repaint at resume sees every node";
      }
      tree.RemoveObserver(&view);
    }
  }
}

// The level failure keeps the line's level and item text, for a caller that shows them its own
// way (escaped, cut short).
TEST(LoadOutline, KeepsTheLevelAndItemTextOfALevelFailure) {
  TTreeNodes tree;
  TStringStream source{std::string("A\r\n\t\t  B\x1b  \r\n")};
  try {
    LoadOutline(tree, source);
    FAIL() << "no error";
  } catch (const ETreeViewError& error) {
    EXPECT_EQ(error.Level(), 4u);
    EXPECT_EQ(error.Item(), "B\x1b  ");
    EXPECT_EQ(error.Message(), "Invalid level (4) for item \"B\x1b  \"");
  }
}

// Where N blanks make a level, a tab stays one; blanks that make no whole level are refused.
TEST(LoadOutline, CountsAGivenNumberOfBlanksAsOneLevel) {
  const struct {
    std::string text;
    std::size_t blanksPerLevel;
    const char* tree;
    const char* error;
  } cases[] = {
      {"A\n  B\n    C\n  D\nE\n", 2, "A(B(C) D) E", ""},
      {"A\n    B\n\t    C\n", 4, "A(B(C))", ""},
      {"A\n  B\n", 1, "A", "Invalid level (2) for item \"B\""},
      {"A\n  B\n   C\nD\n", 2, "A(B)", "Indentation of 3 blanks is not a multiple of 2"},
      {"A\n  B  x\n", 2, "A('B  x')", ""},
  };
  for (const auto& c : cases) {
    TTreeNodes tree;
    std::string error;
    try {
      LoadOutline(tree, c.text, c.blanksPerLevel);
    } catch (const EIndentationError& failure) {
      error = failure.Message();
    } catch (const ETreeViewError& failure) {
      error = failure.Message();
    }
    EXPECT_EQ(TreeNotation(tree), c.tree) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(tree.UpdateCount(), 0) << c.text;
  }
}

struct CapacityCase {
  const char* what;
  std::size_t maxNodes;
  std::string_view source;
  std::string_view tree;
  const char* error;  // the class of the exception, or "none"
  const char* message;
};

const CapacityCase kCapacityCases[] = {
    {"refused in the middle", 3, "A\r\n\tB\r\n\tC\r\nD\r\n\tE\r\n", "A(B C)", "EOutOfResources",
     "Unable to insert an item"},
    {"refused at the first line", 0, "A\r\n", "", "EOutOfResources", "Unable to insert an item"},
    {"as many lines as nodes allowed", 3, "A\r\n\tB\r\nC", "A(B) C", "none", ""},
    {"the old nodes are gone before the first is added", 2, "A\r\n\tB\r\n", "A(B)", "none", ""},
    {"a level failure is found before the refusal", 1, "A\r\n\t\tB\r\n", "A", "ETreeViewError",
     "Invalid level (2) for item \"B\""},
};

TEST(LoadOutline, StopsWhereTheTreeRefusesANode) {
  for (const CapacityCase& c : kCapacityCases) {
    SCOPED_TRACE(c.what);
    TTreeNodes tree;
    FillWithOldContent(tree);
    tree.SetMaxNodes(c.maxNodes);
    EventLog view(tree);
    tree.AddObserver(&view);
    TStringStream source{std::string(c.source)};

    const Outcome outcome = Load(tree, source);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(TreeNotation(tree), c.tree);
    EXPECT_EQ(tree.UpdateCount(), 0);
    EXPECT_EQ(view.log, ViewLogOfLoad(false, outcome.error != "none"));
    tree.RemoveObserver(&view);
  }
}

struct CodesCase {
  std::vector<std::string> codes;
  std::string_view tree;
};

const CodesCase kCodesCases[] = {
    {kWindowCodes, kWindowTree},
    {{"1-3-1-5", "1-3-2-5"}, "1(3(1(5) 2(5)))"},
    {{"1-3-5-7-9", "1-3-6", "1-3-6-7-9-11"}, "1(3(5(7(9)) 6(7(9(11)))))"},
};

TEST(LoadOutline, TurnsPathCodesIntoTheTreeTheyDescribeOnEveryPress) {
  for (const CodesCase& c : kCodesCases) {
    SCOPED_TRACE(c.codes.front());
    TTreeNodes tree;
    for (int press = 1; press <= 2; ++press) {
      const auto source = BuildOutline(c.codes);
      const Outcome outcome = Load(tree, *source);
      EXPECT_EQ(outcome.error, "none") << outcome.message;
      EXPECT_EQ(TreeNotation(tree), c.tree) << "press " << press;
      EXPECT_TRUE(LinksAgree(tree));
    }
  }
  TTreeNodes window;
  LoadOutline(window, *BuildOutline(kCodesCases[0].codes));
  EXPECT_EQ(window.Count(), 17u);
  // A text the caller holds loads as the same text in a stream does.
  TTreeNodes fromText;
  LoadOutline(fromText, BuildOutlineText(kCodesCases[0].codes));
  EXPECT_EQ(TreeNotation(fromText), TreeNotation(window));
}

struct RandomOutline {
  std::string text;
  std::size_t position = 0;
  std::size_t maxNodes = TTreeNodes::kDefaultMaxNodes;
  bool callerSuspends = false;
};

// Lines of tabs and blanks, random jumps in depth (too deep now and then), items that may begin
// with a blank or be empty, all three line ends and LF CR, no line end at the end sometimes, now
// and then a NUL, something before the stream's position, or a small capacity.
RandomOutline MakeRandomOutline(std::mt19937& random) {
  const auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  static constexpr std::string_view kItemChars = "aZ9 \t(')\x80\xe9\xff";
  static constexpr std::string_view kLineEnds[] = {"\r\n", "\n", "\r", "\n\r"};
  RandomOutline outline;
  if (pick(6) == 0) {
    for (std::uint32_t n = pick(4); n > 0; --n) outline.text += "x\t\r\n"[pick(4)];
    outline.position = outline.text.size();
  }
  const std::uint32_t lines = pick(12);
  std::uint32_t level = pick(3);
  for (std::uint32_t line = 0; line < lines; ++line) {
    for (std::uint32_t n = level; n > 0; --n) outline.text += pick(2) ? '\t' : ' ';
    for (std::uint32_t n = pick(5); n > 0; --n) outline.text += kItemChars[pick(kItemChars.size())];
    if (line + 1 < lines || pick(3) != 0) outline.text += kLineEnds[pick(4)];
    level = pick(8) == 0 ? level + 2 + pick(3) : pick(level + 2);
  }
  if (pick(8) == 0) outline.text.insert(outline.position + pick(outline.text.size() - outline.position + 1), 1, '\0');
  if (pick(6) == 0) outline.maxNodes = pick(lines + 1);
  outline.callerSuspends = pick(4) == 0;
  return outline;
}

TEST(LoadOutline, AgreesWithAPlainReadingOfTheRulesOnRandomOutlines) {
  std::mt19937 random(2024);
  std::map<std::string, int> outcomes;
  for (int round = 0; round < 5000; ++round) {
    const RandomOutline outline = MakeRandomOutline(random);
    SCOPED_TRACE("round " + std::to_string(round) + ": \"" + Escaped(outline.text) + "\" from " +
                 std::to_string(outline.position) + ", at most " + std::to_string(outline.maxNodes) + " nodes");
    const reference::Load model = reference::LoadText(std::string_view(outline.text).substr(outline.position), outline.maxNodes);

    TTreeNodes tree;
    FillWithOldContent(tree);
    tree.SetMaxNodes(outline.maxNodes);
    EventLog view(tree);
    tree.AddObserver(&view);
    if (outline.callerSuspends) tree.BeginUpdate();
    view.log.clear();
    TStringStream source{outline.text};
    source.Seek(static_cast<std::ptrdiff_t>(outline.position), TSeekOrigin::soBeginning);
    const Outcome outcome = Load(tree, source);

    ASSERT_EQ(outcome.error, model.error);
    ASSERT_EQ(outcome.message, model.message);
    ASSERT_EQ(TreeDifference(tree, model), "");
    ASSERT_EQ(tree.UpdateCount(), outline.callerSuspends ? 1 : 0);
    ASSERT_EQ(view.log, ViewLogOfLoad(outline.callerSuspends, outcome.error != "none"));
    tree.RemoveObserver(&view);
    ++outcomes[outcome.error];
  }
  // The generator must reach every outcome often, or the rounds above prove little.
  EXPECT_GT(outcomes["none"], 1000);
  EXPECT_GT(outcomes["ETreeViewError"], 1000);
  EXPECT_GT(outcomes["EOutOfResources"], 100);
}

struct ShapeCase {
  const char* what;
  std::size_t depths;  // lines go down from the top one level at a time through this many levels, and again
};

const ShapeCase kShapeCases[] = {
    {"flat", 1},
    {"ten levels deep", 10},
    {"forty levels deep", 40},
};

TEST(LoadOutline, KeepsAtMost48BytesPerNodeBesidesTheItemTexts) {
  // Indentation and line ends are no node's text: the tree must not go on holding room for them.
  constexpr std::size_t kLines = 200'000;
  for (const ShapeCase& c : kShapeCases) {
    SCOPED_TRACE(c.what);
    std::string text;
    for (std::size_t line = 0; line < kLines; ++line) {
      text.append(line % c.depths, '\t');
      text += "node\r\n";
    }
    const std::size_t itemBytes = 4 * kLines;
    TTreeNodes tree;
    TStringStream source{std::move(text)};
    LoadOutline(tree, source);
    ASSERT_EQ(tree.Count(), kLines);
    tree.TopItem(0).Item(0);  // a view's lookup builds the children index, which counts too

    const std::size_t besidesItems = tree.MemoryUsage() - itemBytes;
    EXPECT_LE(besidesItems, 48 * kLines) << static_cast<double>(besidesItems) / kLines << " bytes per node";
  }
}

}  // namespace

}  // namespace pathtree
