// Writing a tree as outline text, as a drawing and as path codes; the codes form checked as a
// property: building an outline from them gives the tree back.
#include "converter/forms/TreeForms.h"

#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/TextCompare.h>
#include "tests/support/GeneratedLocales.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <optional>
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

// Nodes that no list of codes builds where they stand: a text with a hyphen, and a node that the
// builder would merge with one before it. Each is refused, by its number, before anything is
// written.
TEST(WriteCodes, RefusesANodeThatTheCodesWouldNotBuildAgain) {
  struct Case {
    Rows rows;
    std::uint32_t node;
    std::string message;
  };
  const std::string merges = "\" would merge with an equal node before it in path codes";
  const std::vector<Case> cases = {
      {{{0, "1"}, {1, "2"}, {1, "a-b"}}, 2, "node \"a-b\" cannot stand in a path code"},
      {{{0, "A"}, {0, "A"}}, 1, "node \"A" + merges},
      {{{0, "A"}, {0, "B"}, {0, "a"}, {1, "c"}}, 2, "node \"a" + merges},  // any earlier top-level node
      {{{0, "r"}, {1, "b"}, {1, "B"}}, 2, "node \"B" + merges},
      {{{0, "r"}, {1, "b"}, {2, "x"}, {1, "b"}}, 3, "node \"b" + merges},   // the sibling just before
      {{{0, "r"}, {1, ""}, {1, ""}}, 2, "node \"" + merges},
  };
  for (const Case& c : cases) {
    TTreeNodes tree;
    Fill(tree, c.rows);
    StringSink sink;
    try {
      WriteCodes(tree, CodePage(LeadBytes{}), sink, {});
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const UnspellableNode& error) {
      EXPECT_EQ(error.Node(), c.node);
      EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_EQ(sink.text, "");
  }
}

TEST(WriteCodes, WritesEqualSiblingsThatOtherSiblingsKeepApart) {
  const Rows rows = {{0, "r"}, {1, "b"}, {1, "c"}, {1, "B"}, {0, "s"}, {1, "b"}};
  EXPECT_EQ(Write(rows, [](const TTreeNodes& t, ByteSink& s) { WriteCodes(t, CodePage(LeadBytes{}), s, {}); }),
            "r\nr-b\nr-c\nr-B\ns\ns-b\n");
}

// Random trees of awkward texts (empty, quotes, commas, blanks inside and at the end, control
// bytes, UTF-8, letters that differ in case, lead bytes alone and before a backslash or a quote), with
// top-level nodes and siblings equal to one before them among them. Their codes build them
// again, or WriteCodes refuses the first node that the builder would merge or that no code
// spells, in every locale, the double-byte ones included.
class CodesRoundTrip : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    if (!std::setlocale(LC_ALL, GetParam())) FAIL() << GetParam() << " is not installed (LOCPATH)";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

std::string RandomText(std::mt19937& random) {
  static const std::vector<std::string> pieces = {"a", "A", "1", "\"", ",", " ", "\t", "\x01", "\xc3\xa9",
                                                  "\xc3\x89", "\x7f", "\x81", "\xa4\\", "\xc0\""};
  std::string text;
  for (int i = static_cast<int>(random() % 4); i > 0; --i) text += pieces[random() % pieces.size()];
  // A tab or a blank at the start would be indentation in an outline line.
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.erase(0, 1);
  return text;
}

Rows RandomTree(std::mt19937& random) {
  Rows rows;
  for (int nodes = 1 + static_cast<int>(random() % 30); nodes > 0; --nodes) {
    const int deepest = rows.empty() ? 0 : rows.back().level + 1;
    const int level = static_cast<int>(random() % static_cast<unsigned>(deepest + 1));
    // Now and then a node equal, in letter case or not, to the one before it at its level.
    std::string text = RandomText(random);
    if (random() % 4 == 0)
      for (auto row = rows.rbegin(); row != rows.rend() && row->level >= level; ++row)
        if (row->level == level) {
          text = row->text;
          if (random() % 2 == 0 && !text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
          break;
        }
    rows.push_back({level, text});
  }
  return rows;
}

// The first node that the builder would merge with one before it, by the plain reading of its
// rules, of the tree loaded from the rows as outline text.
std::optional<std::uint32_t> FirstMerged(const Rows& rows) {
  std::string outline;
  for (const Row& row : rows) outline += std::string(static_cast<std::size_t>(row.level), '\t') + row.text + "\n";
  const int merged = reference::FirstMerged(reference::LoadText(outline));
  if (merged < 0) return std::nullopt;
  return static_cast<std::uint32_t>(merged);
}

TEST_P(CodesRoundTrip, BuildingFromTheCodesGivesTheTreeBack) {
  std::mt19937 random(20261222);
  const CodePage codePage = CodePage::Current();
  for (int round = 0; round < 3000; ++round) {
    const Rows rows = RandomTree(random);
    TTreeNodes tree;
    Fill(tree, rows);
    StringSink codes;
    try {
      WriteCodes(tree, codePage, codes, {});
    } catch (const UnspellableNode& error) {
      const std::string what = error.what();
      // A text with no spelling (a lone lead byte with a hyphen to follow) is checked against the
      // splitter in SegmentTextTest; it is refused first where the same node would merge too.
      const std::optional<std::uint32_t> merged = FirstMerged(rows);
      if (what.ends_with("would merge with an equal node before it in path codes"))
        ASSERT_EQ(merged, error.Node()) << what;
      else
        ASSERT_TRUE(!merged || *merged >= error.Node()) << what;
      continue;
    }
    ASSERT_EQ(FirstMerged(rows), std::nullopt) << "codes:\n" << codes.text;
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

INSTANTIATE_TEST_SUITE_P(Locales, CodesRoundTrip,
                         ::testing::Values("C", "C.UTF-8", generated_locale::kGbk, generated_locale::kShiftJis,
                                           generated_locale::kBig5));

}  // namespace

}  // namespace pathtree::converter
