// Writing a tree as outline text, as a drawing and as path codes; the codes form checked as a
// property: building an outline from them gives the tree back.
#include "converter/TreeForms.h"

#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/TextCompare.h>

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

// A tree as its nodes in tree order, each its level and text.
struct Row {
  int level;
  std::string text;
  bool operator==(const Row&) const = default;
};
using Rows = std::vector<Row>;

void PrintTo(const Row& row, std::ostream* os) { *os << row.level << ":\"" << row.text << '"'; }

void Fill(TTreeNodes& tree, const Rows& rows) {
  std::vector<TTreeNode> path;
  for (const Row& row : rows) {
    path.resize(static_cast<std::size_t>(row.level));
    path.push_back(tree.AddChild(row.level == 0 ? TTreeNode() : path.back(), row.text));
  }
}

Rows RowsOf(const TTreeNodes& tree) {
  Rows rows;
  for (std::uint32_t id = 0; id < tree.Count(); ++id) rows.push_back({tree.Node(id).Level(), std::string(tree.Node(id).Text())});
  return rows;
}

// The tree of the window's eleven codes, cut down: two top-level nodes, lines through and past.
const Rows kSample = {{0, "1"}, {1, "1"}, {1, "2"}, {2, "1"}, {3, "x"}, {2, "2"}, {1, "3"}, {2, "1"}, {0, "2"}};

std::string Write(const Rows& rows, void (*write)(const TTreeNodes&, ByteSink&)) {
  TTreeNodes tree;
  Fill(tree, rows);
  StringSink sink;
  write(tree, sink);
  return sink.text;
}

TEST(WriteDrawing, DrawsAsTreeDoesInUtf8AndInAscii) {
  const std::string utf8 = Write(kSample, [](const TTreeNodes& t, ByteSink& s) { WriteDrawing(t, kUtf8Glyphs, s, {}); });
  EXPECT_EQ(utf8,
            "1\n"
            "├── 1\n"
            "├── 2\n"
            "│   ├── 1\n"
            "│   │   └── x\n"
            "│   └── 2\n"
            "└── 3\n"
            "    └── 1\n"
            "2\n");
  const std::string ascii = Write(kSample, [](const TTreeNodes& t, ByteSink& s) { WriteDrawing(t, kAsciiGlyphs, s, {}); });
  EXPECT_EQ(ascii,
            "1\n"
            "|-- 1\n"
            "|-- 2\n"
            "|   |-- 1\n"
            "|   |   `-- x\n"
            "|   `-- 2\n"
            "`-- 3\n"
            "    `-- 1\n"
            "2\n");
}

TEST(WriteOutline, WritesATabPerLevelAndTheGivenLineEnd) {
  const Rows rows = {{0, "a b "}, {1, ""}, {2, "c"}, {0, "d"}};
  EXPECT_EQ(Write(rows, [](const TTreeNodes& t, ByteSink& s) { WriteOutline(t, "\r\n", s, {}); }),
            "a b \r\n\t\r\n\t\tc\r\nd\r\n");
  EXPECT_EQ(Write(rows, [](const TTreeNodes& t, ByteSink& s) { WriteOutline(t, "\n", s, {}); }), "a b \n\t\n\t\tc\nd\n");
}

TEST(WriteCodes, WritesEveryNodesOwnCodeQuotingWhereNeeded) {
  const Rows rows = {{0, "1"}, {1, "a b"}, {2, ""}, {1, "x\"y"}, {0, "2"}};
  EXPECT_EQ(Write(rows, [](const TTreeNodes& t, ByteSink& s) { WriteCodes(t, CodePage(LeadBytes{}), s, {}); }),
            "1\n1-\"a b\"\n1-\"a b\"-\"\"\n1-\"x\"\"y\"\n2\n");
}

TEST(WriteCodes, RefusesANodeWithAHyphenBeforeWritingAnything) {
  TTreeNodes tree;
  Fill(tree, {{0, "1"}, {1, "2"}, {1, "a-b"}});
  StringSink sink;
  try {
    WriteCodes(tree, CodePage(LeadBytes{}), sink, {});
    FAIL() << "no error";
  } catch (const UnspellableNode& error) {
    EXPECT_EQ(error.Node(), 2u);
    EXPECT_STREQ(error.what(), "node \"a-b\" cannot stand in a path code");
  }
  EXPECT_EQ(sink.text, "");
}

// Random trees of awkward texts (empty, quotes, commas, blanks inside and at the end, control
// bytes, UTF-8, letters that differ in case) that the builder could make: top-level texts differ
// with case ignored, and so do siblings that stand side by side. Their codes build them again.
class CodesRoundTrip : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    if (!std::setlocale(LC_ALL, GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

std::string RandomText(std::mt19937& random) {
  static const std::vector<std::string> pieces = {"a", "A", "1", "\"", ",", " ", "\t", "\x01", "\xc3\xa9", "\xc3\x89", "\x7f"};
  std::string text;
  for (int i = static_cast<int>(random() % 4); i > 0; --i) text += pieces[random() % pieces.size()];
  // A tab or a blank at the start would be indentation in an outline line.
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.erase(0, 1);
  return text;
}

Rows RandomBuildableTree(std::mt19937& random, const CaseFolder& folder) {
  Rows rows;
  std::vector<std::string> tops;
  // The text of the last child added at each level below the current path.
  std::vector<std::string> lastChild;
  for (int nodes = 1 + static_cast<int>(random() % 30); nodes > 0; --nodes) {
    const int deepest = rows.empty() ? 0 : rows.back().level + 1;
    const int level = static_cast<int>(random() % static_cast<unsigned>(deepest + 1));
    std::string text = RandomText(random);
    bool clash = false;
    if (level == 0)
      for (const std::string& top : tops) clash = clash || folder.Equal(top, text);
    else if (static_cast<std::size_t>(level) < lastChild.size())
      clash = folder.Equal(lastChild[static_cast<std::size_t>(level)], text);
    if (clash) continue;
    if (level == 0) tops.push_back(text);
    lastChild.resize(static_cast<std::size_t>(level));
    lastChild.push_back(text);
    rows.push_back({level, text});
  }
  return rows;
}

TEST_P(CodesRoundTrip, BuildingFromTheCodesGivesTheTreeBack) {
  std::mt19937 random(20261222);
  const CaseFolder folder;
  for (int round = 0; round < 2000; ++round) {
    const Rows rows = RandomBuildableTree(random, folder);
    TTreeNodes tree;
    Fill(tree, rows);
    StringSink codes;
    WriteCodes(tree, CodePage::Current(), codes, {});
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < codes.text.size();) {
      const std::size_t end = codes.text.find('\n', at);
      lines.push_back(codes.text.substr(at, end - at));
      at = end + 1;
    }
    TTreeNodes rebuilt;
    LoadOutline(rebuilt, *BuildOutline(lines));
    ASSERT_EQ(RowsOf(rebuilt), rows) << "codes:\n" << codes.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, CodesRoundTrip, ::testing::Values("C", "C.UTF-8"));

}  // namespace

}  // namespace pathtree::converter
