// A watching writer stops on the first code that another root begins, that goes back to a root
// after another, or that goes back to a branch its group has left; up to it, its text is the
// merged tree's.
#include <pathtree/OutlineBuilder.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pathtree {

namespace {

std::string Wide() {
  std::string lines;
  for (int child = 0; child < 20; ++child) lines += "w-" + std::to_string(child) + "\n";
  return lines;
}

// Twenty children that come in their order, as a sorted list brings them.
std::string SortedWide() {
  std::string lines;
  for (int child = 0; child < 20; ++child) lines += (child < 10 ? "w-0" : "w-") + std::to_string(child) + "\n";
  return lines;
}

using Reason = WatchStop::Reason;

struct Case {
  bool merged;
  bool oneRoot;
  std::string lines;
  std::size_t added;  // lines added, that is the line stopped on
  Reason reason;
  std::string segment;
  std::size_t offset;
  std::string text;
};
// What a watching writer does with lines: where it stops, why, and its text up to there.
const std::vector<Case> kCases = {
    {false, true, "a-1\nA-2\nb-1\n", 2, Reason::OtherRoot, "b", 8, "a\n\t1\n\t2\n"},
    {false, true, "a-1\na-2\na-1\n", 3, Reason::None, "", 0, "a\n\t1\n\t2\n\t1\n"},
    {true, false, "1-1\n1-2\n1-1-5\n", 2, Reason::BranchComesBack, "1", 8, "1\n\t1\n\t2\n"},
    {true, false, "1-1\n1-2\n1-2-3\n1-2-3\n", 4, Reason::None, "", 0, "1\n\t1\n\t2\n\t\t3\n"},
    {true, false, "a-1\nb-1\nA-2\n", 2, Reason::RootComesBack, "A", 8, "a\n\t1\nb\n\t1\n"},
    {true, false, "a-x\na-X-1\nA-x-2\n", 3, Reason::None, "", 0, "a\n\tx\n\t\t1\n\t\t2\n"},
    {true, false, "1-1-1\n1-1\n1-1-2\n", 3, Reason::None, "", 0, "1\n\t1\n\t\t1\n\t\t2\n"},
    {true, false, "1-1-1\n1-2\n1-1-2\n", 2, Reason::BranchComesBack, "1", 10, "1\n\t1\n\t\t1\n\t2\n"},
    {true, true, "a-1\na-2\nb-1\n", 2, Reason::OtherRoot, "b", 8, "a\n\t1\n\t2\n"},
    // A node of many children, which are looked up by their folded text.
    {true, false, Wide() + "W-7\nw-20\n", 20, Reason::BranchComesBack, "7", Wide().size(), ""},
    // Children in their byte order but not in their folded order: b after a is no new child.
    {true, false, "r-B\nr-a\nr-b\n", 2, Reason::BranchComesBack, "b", 8, "r\n\tB\n\ta\n"},
    {true, false, "r-ab\nr-abc\nr-AB\n", 2, Reason::BranchComesBack, "AB", 11, "r\n\tab\n\tabc\n"},
    // Children in order, then one that goes back, and one that comes after those out of order.
    {true, false, SortedWide() + "W-07\n", 20, Reason::BranchComesBack, "07", SortedWide().size(), ""},
    {true, false, SortedWide() + "w-05x\nw-3\nW-05X\n", 22, Reason::BranchComesBack, "05X",
     SortedWide().size() + 10, ""},
};

TEST(OutlineWatch, StopsOnTheFirstCodeTheMergedTreeOrOneRootCannotTake) {
  for (const Case& c : kCases) {
    OutlineWriter writer(kConversionMemoryBudget, LineEnd::Lf);
    writer.Watch(c.merged, c.oneRoot);
    const std::size_t added = writer.AddLines(c.lines);
    const WatchStop& stop = writer.Stopped();
    EXPECT_EQ(added, c.added) << c.lines;
    EXPECT_EQ(stop.reason, c.reason) << c.lines;
    EXPECT_EQ(stop.segment, c.segment) << c.lines;
    EXPECT_EQ(stop.line, c.reason == Reason::None ? 0 : c.added) << c.lines;
    EXPECT_EQ(stop.offset, c.offset) << c.lines;
    if (!c.text.empty()) {
      EXPECT_EQ(writer.Finish()->DataString(), c.text) << c.lines;
    }
  }
}

TEST(OutlineWatch, AddsNothingMoreOnceStopped) {
  OutlineWriter writer(kConversionMemoryBudget, LineEnd::Lf);
  writer.Watch(false, true);
  writer.Add("a-1");
  writer.Add("b");
  writer.Add("a-2");
  EXPECT_EQ(writer.AddLines("a-3\n"), 0u);
  EXPECT_EQ(writer.Stopped().reason, WatchStop::Reason::OtherRoot);
  EXPECT_EQ(writer.Stopped().segment, "b");
  EXPECT_EQ(writer.Finish()->DataString(), "a\n\t1\n");
}

// One writer for each watch, reset before each case, the cases taken twice so that each follows
// another, one that stopped among them; each case's text taken whole, in pieces or not at all,
// and, where it stopped, the lines from the one it stopped on given after another reset, as a
// reading gives them to the next group's writer: each as a new writer gives it.
TEST(OutlineWatch, AResetWriterWritesAndStopsAsANewOne) {
  const auto textOf = [](OutlineWriter& writer, int how) {
    std::string text;
    if (how == 0) text = writer.Finish()->DataString();
    if (how == 1) writer.FinishInPieces([&](std::string_view piece) { text.append(piece); });
    return text;
  };
  const auto fresh = [](const Case& c, std::string_view lines) {
    OutlineWriter writer(kConversionMemoryBudget, LineEnd::Lf);
    writer.Watch(c.merged, c.oneRoot);
    writer.AddLines(lines);
    return writer.Finish()->DataString();
  };
  for (const auto& [merged, oneRoot] : {std::pair{false, true}, {true, false}, {true, true}}) {
    {
      OutlineWriter writer(kConversionMemoryBudget, LineEnd::Lf);
      writer.Watch(merged, oneRoot);
      int turn = 0;
      for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : kCases) {
          if (c.merged != merged || c.oneRoot != oneRoot) continue;
          const int how = turn++ % 3;
          writer.Reset(kConversionMemoryBudget);
          EXPECT_EQ(writer.AddLines(c.lines), c.added) << c.lines;
          EXPECT_EQ(writer.Stopped().reason, c.reason) << c.lines;
          EXPECT_EQ(writer.Stopped().segment, c.segment) << c.lines;
          if (!c.text.empty() && how < 2) {
            EXPECT_EQ(textOf(writer, how), c.text) << c.lines << " taken " << how;
          }
          if (c.reason == Reason::None) continue;
          const std::string_view rest = std::string_view(c.lines).substr(c.offset);
          writer.Reset(kConversionMemoryBudget);
          writer.AddLines(rest);
          EXPECT_EQ(writer.Finish()->DataString(), fresh(c, rest)) << "after a reset, " << rest;
        }
      }
      EXPECT_GT(turn, 0);
    }
  }
}

}  // namespace

}  // namespace pathtree
