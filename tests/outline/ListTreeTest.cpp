// Lists read as their options say: the separator, merging, letter case, sorting and labels, each
// against a table of cases, then against the plain reading on random lists in three locales.
#include <pathtree/ListTree.h>

#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/Errors.h>
#include "outline/SiblingOrder.h"
#include "tests/support/Fixture.h"
#include "tests/support/GeneratedLocales.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pathtree {
namespace {

using namespace generated_locale;

std::string Bracketed(const SegmentList& segments) {
  std::string out;
  for (std::size_t i = 0; i < segments.Count(); ++i) out += (i ? " [" : "[") + std::string(segments[i]) + "]";
  return out;
}

struct SeparatorCase {
  const char* locale;
  std::string separator;
  std::string code;
  std::string segments;
};

const SeparatorCase kSeparatorCases[] = {
    {"C", "/", "/usr/share/doc/cmake-3.25/x y", "[usr] [share] [doc] [cmake-3.25] [x y]"},
    {"C", "/", "a//b/", "[a] [b]"},
    {"C", "/", "///", ""},
    {"C", "/", "", ""},
    {"C", "/", "\"a-b\",c/ lead", "[\"a-b\",c] [ lead]"},
    {"C", "::", "std::chrono:::x", "[std] [chrono] [:x]"},
    {"C", " > ", "Food > Fruit >Apple", "[Food] [Fruit >Apple]"},
    {"C", "\t", "1\t2\t\t3", "[1] [2] [3]"},
    {"C", "/", "a/b\0/c", "[a] [b]"},
    {"C", ".", "1.2.3", "[1] [2] [3]"},
    // In GBK a separator byte that is the second byte of a character separates nothing, and a
    // separator that would end inside a character does not stand there.
    {kGbk, "\x5c", "\x81\x5c\x5cx", "[\x81\x5c] [x]"},
    {kGbk, "\x81", "a\x81\x5c" "b\x81", "[a\x81\x5c" "b]"},
    {"C", "\x5c", "\x81\x5cx", "[\x81] [x]"},
    {kUtf8, "/", "\xc3\xa9/\xff/x", "[\xc3\xa9] [\xff] [x]"},
};

TEST(SplitAtSeparator, EndsSegmentsOnlyAtTheSeparator) {
  for (const SeparatorCase& c : kSeparatorCases) {
    const LocaleScope locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    SegmentList segments;
    SplitAtSeparator(c.code, c.separator, segments, CodePage::Current());
    EXPECT_EQ(Bracketed(segments), c.segments) << c.locale << " [" << c.code << "] at [" << c.separator << "]";
  }
}

// Where a label's separator stands: the first place where whole characters spell it, past a NUL.
TEST(FindSeparator, FindsTheFirstPlaceWholeCharactersSpellIt) {
  constexpr std::size_t kNowhere = std::string_view::npos;
  struct FoundCase {
    const char* locale;
    std::string separator;
    std::string text;
    std::size_t at;
  };
  const FoundCase kCases[] = {
      {"C", "|", "a|b|c", 1},
      {"C", "::", "a:b::c", 3},
      {"C", "|", "abc", kNowhere},
      {"C", "|", std::string("a\0|b", 4), 2},
      {"C", "|", "a\xd8|b", 2},
      {kGbk, "|", "a\xd8|b|L", 4},
      {kGbk, "|", "a\xd8|", kNowhere},
      {kGbk, "\x81", "a\x81\x5c" "b\x81", 4},
  };
  for (const FoundCase& c : kCases) {
    const LocaleScope locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    EXPECT_EQ(FindSeparator(c.text, c.separator, CodePage::Current()), c.at) << c.locale << " [" << c.text << "]";
  }
}

std::string TreeOf(const std::vector<std::string>& codes, const BuildOptions& options) {
  ListTree list(options);
  for (const std::string& code : codes) list.Add(code);
  TTreeNodes tree;
  list.Fill(tree);
  return TreeNotation(tree);
}

struct ListCase {
  const char* what;
  std::vector<std::string> codes;
  BuildOptions options;
  const char* tree;
};

const ListCase kListCases[] = {
    {"the window's list, read as the window reads it", kWindowCodes, {}, kWindowTree},
    {"unmerged, a branch that comes back is written again", {"1-1", "1-2", "1-1-5"}, {}, "1(1 2 1(5))"},
    {"merged, it joins its branch", {"1-1", "1-2", "1-1-5"}, {"", true, false, SiblingOrder::Input, false}, "1(1(5) 2)"},
    {"merged, first occurrence orders every level", {"b/y", "a/x", "b/x", "a/x/1", "b/y/2"},
     {"/", true, false, SiblingOrder::Input, false}, "b(y(2) x) a(x(1))"},
    {"letter case ignored, the first spelling stands", {"Pod/a", "pod/A", "POD/b"},
     {"/", true, false, SiblingOrder::Input, false}, "Pod(a b)"},
    {"letter case kept", {"Pod/a", "pod/A", "Pod/A"}, {"/", true, true, SiblingOrder::Input, false},
     "Pod(a A) pod(A)"},
    {"unmerged with a separator: hyphens are text", {"x/cmake-3.25", "x/cmake-3.25/bin", "y"},
     {"/", false, false, SiblingOrder::Input, false}, "x('cmake-3.25'(bin)) y"},
    {"by version, digits as numbers", {"1-10", "1-2", "1-1", "10", "9", "1-02"},
     {"", false, false, SiblingOrder::Version, false}, "1(1 02 2 10) 9 10"},
    {"by version, reversed", {"1-10", "1-2", "1-1"}, {"", false, false, SiblingOrder::Version, true},
     "1(10 2 1)"},
    {"by name, in the C locale by bytes", {"b", "B", "a-y", "a-x"}, {"", false, true, SiblingOrder::Name, false},
     "B a(x y) b"},
};

TEST(ListTree, BuildsTheTreeTheOptionsAskFor) {
  const LocaleScope locale("C");
  for (const ListCase& c : kListCases) EXPECT_EQ(TreeOf(c.codes, c.options), c.tree) << c.what;
}

// Pairs in the order of GNU sort -V (LC_ALL=C), each first before second: a suffix weighs only
// where the names without it are equal, a tilde sorts before the end, letters before other
// bytes, leading zeros are no part of a number, and the names that begin with dots come first.
TEST(SortsBefore, VersionOrderIsThatOfSortV) {
  const LocaleScope locale("C");
  const std::pair<const char*, const char*> kPairs[] = {
      {"9a", "9.1"}, {"a~", "a"}, {"x.tar.gz", "x-1.tar.gz"}, {"1a2", "1_2"}, {"gpgrt.m4", "gpg-error.m4"},
      {".", ".."}, {"..", ".d3"}, {".d3", ".d20"}, {".d20", "a"}, {"1.0~rc1", "1.0"},
      {"hello-8.txt", "hello-8.2.txt"}, {"1.0.5_src.tar.gz", "1.0_src.tar.gz"}, {"foo7a.7z", "foo07.7z"},
      {"az", "a%"}, {"01", "1"}, {"3.0.5", "3.0/"}, {"~", "1~"}, {"a", "a.b"}, {"1-2", "1-10"}, {"a1b", "a01c"},
  };
  for (const auto& [first, second] : kPairs) {
    EXPECT_TRUE(detail::CompareSiblings(first, second, SiblingOrder::Version) < 0) << first << " before " << second;
    EXPECT_FALSE(detail::CompareSiblings(second, first, SiblingOrder::Version) < 0) << second << " not before " << first;
  }
}

// A node's first children are found along its sibling chain, the later ones in a table: a code
// that names an early child in another letter case, through an empty segment or after the switch
// joins it, and a code that is a prefix of the one before leaves its branch as it was.
const std::vector<std::string> kWideCodes = {"p/a", "p/b", "p/c", "p/d", "p/e", "p/f", "p/g", "p/A/1", "p/h",
                                             "p/i", "p/B/2", "P//c/3", "p/I", "p", "p/g/4"};

const ListCase kWideCases[] = {
    {"letter case ignored", kWideCodes, {"/", true, false, SiblingOrder::Input, false}, "p(a(1) b(2) c(3) d e f g(4) h i)"},
    {"letter case kept", kWideCodes, {"/", true, true, SiblingOrder::Input, false},
     "p(a b c d e f g(4) A(1) h i B(2) I) P(c(3))"},
};

TEST(ListTree, FindsEveryChildOfAWideNode) {
  const LocaleScope locale("C");
  for (const ListCase& c : kWideCases) EXPECT_EQ(TreeOf(c.codes, c.options), c.tree) << c.what;
  // The first label given for a child stands, found by either way.
  ListTree list({"/", true, false, SiblingOrder::Input, false});
  for (const std::string& code : kWideCodes) list.Add(code, 0, code == "p/b" ? std::optional<std::string_view>("B") : std::nullopt);
  list.Add("P/B", 0, "other");
  list.Add("p/I", 0, "I");
  list.Add("p/i", 0, "other");
  TTreeNodes tree;
  const std::vector<std::uint32_t> sources = list.Fill(tree);
  ASSERT_EQ(TreeNotation(tree), "p(a(1) b(2) c(3) d e f g(4) h i)");
  EXPECT_EQ(list.Label(sources[3]), "B");
  EXPECT_EQ(list.Label(sources[13]), "I");
}

TEST(ListTree, KeepsTheFirstLabelOfANodeAndTheOriginOfItsFirstCode) {
  const LocaleScope locale("C");
  ListTree list({".", true, false, SiblingOrder::Input, false});
  list.Add("1.1", 1, "Current assets");
  list.Add("1", 2, "Assets");
  list.Add("1.1", 3, "Other");
  list.Add("1.1.01", 4);
  TTreeNodes tree;
  const std::vector<std::uint32_t> sources = list.Fill(tree);
  ASSERT_EQ(TreeNotation(tree), "1(1(01))");
  const auto labelOf = [&](std::uint32_t id) {
    return list.HasLabel(sources[id]) ? std::string(list.Label(sources[id])) : std::string("(none)");
  };
  EXPECT_EQ(labelOf(0), "Assets");
  EXPECT_EQ(labelOf(1), "Current assets");
  EXPECT_EQ(labelOf(2), "(none)");
  EXPECT_EQ(list.Origin(sources[0]), 1u);
  EXPECT_EQ(list.Origin(sources[2]), 4u);
  // A label's origin is the code that gave it, which may come after the one that made its node.
  EXPECT_EQ(list.LabelOrigin(sources[0]), 2u);
  EXPECT_EQ(list.LabelOrigin(sources[1]), 1u);
  EXPECT_EQ(list.LabelOrigin(sources[2]), 4u);
  // Cleared, the list starts again: no node, label or open path is left.
  list.Clear();
  list.Add("1.1", 5);
  list.Add("2", 6, "Liabilities");
  const std::vector<std::uint32_t> again = list.Fill(tree);
  EXPECT_EQ(TreeNotation(tree), "1(1) 2");
  EXPECT_FALSE(list.HasLabel(again[0]));
  EXPECT_EQ(list.Label(again[2]), "Liabilities");
}

TEST(ListTree, WithBranchesTogetherRefusesABranchThatComesBack) {
  const LocaleScope locale("C");
  BuildOptions options;
  options.separator = "/";
  options.merge = options.branchesTogether = true;
  ListTree list(options);
  list.Add("a/x/1", 1);
  list.Add("A/X/2", 2);  // the same branch, in another letter case
  list.Add("a/x", 3);    // a shorter code leaves the branch open
  list.Add("a/x/3", 4);
  list.Add("a/y", 5);
  try {
    list.Add("a/X/4", 6);
    FAIL() << "no error";
  } catch (const EBranchComesBack& error) {
    EXPECT_EQ(error.Segment(), "X");
    EXPECT_EQ(error.Origin(), 6u);
    EXPECT_EQ(error.Message(), "Branch \"X\" comes back after another");
  }
}

// In a list sorted by its bytes a sibling comes back after those that extend its name with a
// byte before the separator, lib after lib.so, since lib/x sorts after lib.so; one that had
// children, or that no later name extends so, cannot.
TEST(ListTree, WithBranchesTogetherTakesBackASiblingThatByteOrderPutsAfterOthers) {
  const LocaleScope locale("C");
  const struct {
    const char* separator;
    std::vector<std::string> codes;
    const char* tree;  // empty where the last code is refused
  } kCases[] = {
      {"/", {"usr/lib", "usr/lib.so", "usr/lib/x"}, "usr(lib(x) 'lib.so')"},
      {"/", {"p/lib", "p/lib-1", "p/lib.so", "p/lib.so.1", "p/lib.so/x", "p/lib/y"}, "p(lib(y) 'lib-1' 'lib.so'(x) 'lib.so.1')"},
      {"/", {"p/Lib", "p/lib.so", "p/LIB/x"}, "p(Lib(x) 'lib.so')"},
      {"", {"1", "1(3", "1+2", "1-4"}, "1(4) '1(3' '1+2'"},
      {"/", {"p/lib/x", "p/lib.so", "p/lib/y"}, ""},
      {"/", {"p/lib", "p/libz", "p/lib/x"}, ""},
      {"/", {"p/lib", "p/lib.so", "p/lib.so/x", "p/lib0", "p/lib/y"}, ""},
  };
  for (const auto& c : kCases) {
    BuildOptions options;
    options.separator = c.separator;
    options.merge = options.branchesTogether = true;
    ListTree list(options);
    for (std::size_t i = 0; i + 1 < c.codes.size(); ++i) list.Add(c.codes[i], i + 1);
    if (*c.tree == '\0') {
      EXPECT_THROW(list.Add(c.codes.back(), c.codes.size()), EBranchComesBack) << c.codes.back();
      continue;
    }
    list.Add(c.codes.back(), c.codes.size());
    TTreeNodes tree;
    list.Fill(tree);
    EXPECT_EQ(TreeNotation(tree), c.tree);
  }
}

std::vector<reference::TreeLine> LinesOf(const TTreeNodes& tree) {
  std::vector<reference::TreeLine> lines;
  for (std::uint32_t id = 0; id < tree.Count(); ++id) lines.push_back({tree.Node(id).Level(), std::string(tree.Node(id).Text()), std::nullopt});
  return lines;
}

// Random codes of hostile bytes: separators of both readings, quotes, blanks, NUL, lone CR,
// letters in both cases, digits, UTF-8 and GBK pieces, lead bytes before the separator.
std::string RandomCode(std::mt19937& random, const std::string& separator) {
  static const std::vector<std::string> kPieces = {
      "a", "A", "b", "B", "1", "2", "10", "02", "-", ",", " ", "\"", "\t", "\r", std::string(1, '\0'),
      "\xc3\xa9", "\xc3\x89", "\xff", "\x81", "\x81\x5c", "\xa1\xa1", ".", "/", "::", ":"};
  std::string code;
  const int pieces = std::uniform_int_distribution<int>(0, 8)(random);
  for (int i = 0; i < pieces; ++i) {
    if (std::uniform_int_distribution<int>(0, 3)(random) == 0) code += separator;
    code += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
  }
  return code;
}

TEST(ListTree, GivesThePlainReadingsTreeOnRandomLists) {
  const std::vector<std::string> separators = {"", "/", "::", "\x5c"};
  std::mt19937 random(18);
  for (const char* name : {"C", kUtf8, kGbk}) {
    const LocaleScope locale(name);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    for (int round = 0; round < 400; ++round) {
      const std::string& separator = separators[static_cast<std::size_t>(round) % separators.size()];
      std::vector<std::string> codes(std::uniform_int_distribution<std::size_t>(0, 12)(random));
      for (std::string& code : codes) code = RandomCode(random, separator.empty() ? "-" : separator);
      const int flags = round / 4;
      const char order = "inv"[flags % 3];
      const reference::ListReading reading{separator, (flags & 4) != 0, (flags & 8) != 0, order, (flags & 16) != 0};
      const BuildOptions options{separator, reading.merge, reading.caseSensitive,
                                 order == 'i' ? SiblingOrder::Input : order == 'n' ? SiblingOrder::Name : SiblingOrder::Version,
                                 reading.reverse};
      ListTree list(options);
      for (const std::string& code : codes) list.Add(code);
      TTreeNodes tree;
      list.Fill(tree);
      std::string shown;
      for (const std::string& code : codes) shown += "[" + code + "] ";
      ASSERT_EQ(LinesOf(tree), reference::List(codes, reading))
          << name << " separator [" << separator << "] merge " << reading.merge << " case " << reading.caseSensitive
          << " order " << order << " reverse " << reading.reverse << ": " << shown;
    }
  }
}

// Whether two lists hold the same tree, and each node the same origin and label.
void ExpectSameList(const ListTree& list, const ListTree& expected, const std::string& shown) {
  TTreeNodes expectedTree;
  TTreeNodes tree;
  const std::vector<std::uint32_t> expectedSources = expected.Fill(expectedTree);
  const std::vector<std::uint32_t> sources = list.Fill(tree);
  ASSERT_EQ(LinesOf(tree), LinesOf(expectedTree)) << shown;
  for (std::size_t id = 0; id < sources.size(); ++id) {
    ASSERT_EQ(list.Origin(sources[id]), expected.Origin(expectedSources[id])) << shown;
    ASSERT_EQ(list.HasLabel(sources[id]), expected.HasLabel(expectedSources[id])) << shown;
    ASSERT_EQ(list.Label(sources[id]), expected.Label(expectedSources[id])) << shown;
    ASSERT_EQ(list.LabelOrigin(sources[id]), expected.LabelOrigin(expectedSources[id])) << shown;
  }
}

// Random codes, each a new one, the one before again, or the one before extended.
std::vector<std::string> RandomCodes(std::mt19937& random, std::size_t count, const std::string& between) {
  std::vector<std::string> codes(count);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int kind = std::uniform_int_distribution<int>(0, 3)(random);
    codes[i] = i > 0 && kind == 0 ? codes[i - 1] + between + RandomCode(random, between)
               : i > 0 && kind == 1 ? codes[i - 1]
                                    : RandomCode(random, between);
  }
  return codes;
}

// Codes added many at a time give the tree, labels and origins of the same codes added one by
// one: codes that extend or repeat the one before share its looked-up nodes, and the batches
// end anywhere, also between two such codes.
TEST(ListTree, AddsManyCodesAtOnceAsOneAtATime) {
  const std::vector<std::string> separators = {"/", "", "::", "\x5c"};
  std::mt19937 random(20);
  for (const char* name : {"C", kUtf8, kGbk}) {
    const LocaleScope locale(name);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    for (int round = 0; round < 200; ++round) {
      const std::string& separator = separators[static_cast<std::size_t>(round) % separators.size()];
      const std::string between = separator.empty() ? "-" : separator;
      const std::vector<std::string> codes = RandomCodes(random, std::uniform_int_distribution<std::size_t>(0, 40)(random), between);
      std::vector<std::string> labels(codes.size());
      for (std::string& label : labels) label = RandomCode(random, between);
      const int flags = round / 4;
      const BuildOptions options{separator, true, (flags & 1) != 0,
                                 (flags & 2) != 0 ? SiblingOrder::Version : SiblingOrder::Input, false};
      const auto labelOf = [&](std::size_t i) {
        return i % 3 == 0 ? std::optional<std::string_view>() : std::optional<std::string_view>(labels[i]);
      };
      ListTree oneByOne(options);
      for (std::size_t i = 0; i < codes.size(); ++i) oneByOne.Add(codes[i], i, labelOf(i));
      ListTree many(options);
      std::vector<ListTree::Code> batch;
      for (std::size_t i = 0; i < codes.size(); ++i) {
        batch.push_back({codes[i], i, labelOf(i)});
        if (std::uniform_int_distribution<int>(0, 4)(random) == 0) {
          many.AddAll(batch);
          batch.clear();
        }
      }
      many.AddAll(batch);
      std::string shown = std::string(name) + " separator [" + separator + "]: ";
      for (const std::string& code : codes) shown += "[" + code + "] ";
      ExpectSameList(many, oneByOne, shown);
    }
  }
}

// Batches large enough to be found and made on several threads give the same list as one code
// at a time: the paths of few hostile pieces come back within a batch and across batches, one
// of them in another letter case, and a batch with a code of many segments is found in order.
TEST(ListTree, AddsLargeBatchesAsOneAtATime) {
  const LocaleScope locale(kGbk);
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  std::mt19937 random(22);
  std::vector<std::string> codes = RandomCodes(random, 30000, "/");
  std::string deep;
  for (int depth = 0; depth < 300; ++depth) deep += "d/";
  codes[25000] = deep;
  for (const bool caseSensitive : {false, true}) {
    const BuildOptions options{"/", true, caseSensitive, SiblingOrder::Input, false};
    ListTree oneByOne(options);
    ListTree many(options);
    std::vector<ListTree::Code> batch;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const std::optional<std::string_view> label =
          i % 5 == 0 ? std::nullopt : std::optional<std::string_view>(codes[(i * 7) % codes.size()]);
      oneByOne.Add(codes[i], i, label);
      batch.push_back({codes[i], i, label});
      if (i == 9999 || i == 19999 || i + 1 == codes.size()) {
        many.AddAll(batch);
        batch.clear();
      }
    }
    ASSERT_GT(many.Count(), 1000u);
    ExpectSameList(many, oneByOne, caseSensitive ? "case kept" : "case ignored");
  }
}

// A list large enough to be split and hashed on several threads, and sorted on several, gives
// the plain reading's tree: the parts end inside runs of codes that share their paths.
TEST(ListTree, GivesThePlainReadingsTreeOnALargeList) {
  const LocaleScope locale(kUtf8);
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  static const std::vector<std::string> kPieces = {"a", "A", "b", "10", "9", "02", "x-1", "\xc3\xa9", "\xc3\x89", "Pod",
                                                   "pod", "\xff"};
  std::mt19937 random(21);
  std::vector<std::string> codes(100000);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    std::string& code = codes[i];
    if (i > 0 && std::uniform_int_distribution<int>(0, 3)(random) == 0) code = codes[i - 1] + "/";
    const int depth = std::uniform_int_distribution<int>(1, 6)(random);
    for (int d = 0; d < depth; ++d)
      code += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)] + "/";
  }
  for (const char order : {'i', 'v', 'n'}) {
    for (const bool caseSensitive : {false, true}) {
      const BuildOptions options{"/", true, caseSensitive,
                                 order == 'i' ? SiblingOrder::Input : order == 'n' ? SiblingOrder::Name : SiblingOrder::Version,
                                 order == 'n'};
      ListTree list(options);
      std::vector<ListTree::Code> batch;
      for (const std::string& code : codes) batch.push_back({code, 0, std::nullopt});
      list.AddAll(batch);
      TTreeNodes tree;
      list.Fill(tree);
      ASSERT_GT(tree.Count(), 1u << 16) << "too few nodes to be sorted on several threads";
      const reference::ListReading reading{"/", true, caseSensitive, order, order == 'n'};
      ASSERT_EQ(LinesOf(tree), reference::List(codes, reading)) << "order " << order << " case " << caseSensitive;
    }
  }
}

// VisitTexts gives, in Visit's order, each node's segment and label as Segment and Label do, in a
// tree large enough to be read in windows on several threads: segments short and too long to
// stand in a node, empty labels, nodes without one, and a window that ends inside a branch.
TEST(ListTree, VisitTextsGivesEachNodesSegmentAndLabel) {
  std::mt19937 random(23);
  std::vector<std::string> codes(150000);
  std::vector<std::string> labels(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto number = [&](int most) { return std::to_string(std::uniform_int_distribution<int>(0, most)(random)); };
    codes[i] = number(20) + "/" + number(200) + "/" + (i % 7 == 0 ? std::string(50, 'L') + number(9) : "") + number(1000000);
    labels[i] = i % 4 == 0 ? "" : "label " + number(1000);
  }
  const BuildOptions options{"/", true, true, SiblingOrder::Input, false};
  ListTree list(options);
  std::vector<ListTree::Code> batch;
  for (std::size_t i = 0; i < codes.size(); ++i)
    batch.push_back({codes[i], i, i % 3 == 0 ? std::nullopt : std::optional<std::string_view>(labels[i])});
  list.AddAll(batch);
  ASSERT_GT(list.Count(), 2u << 16) << "too few nodes to be read in windows";
  struct Visited {
    std::uint32_t node;
    std::size_t depth;
    bool hasChildren;
    std::string segment;
    std::optional<std::string> label;
    bool operator==(const Visited&) const = default;
  };
  std::vector<Visited> expected;
  list.Visit([&](std::uint32_t node, std::size_t depth, bool hasChildren) {
    expected.push_back({node, depth, hasChildren, std::string(list.Segment(node)),
                        list.HasLabel(node) ? std::optional<std::string>(list.Label(node)) : std::nullopt});
  });
  std::vector<Visited> visited;
  list.VisitTexts([&](std::uint32_t node, std::size_t depth, bool hasChildren, std::string_view segment,
                      std::optional<std::string_view> label) {
    visited.push_back({node, depth, hasChildren, std::string(segment), label ? std::optional<std::string>(*label) : std::nullopt});
  });
  ASSERT_EQ(visited.size(), expected.size());
  for (std::size_t i = 0; i < visited.size(); ++i) ASSERT_TRUE(visited[i] == expected[i]) << "at " << i;
}

// With the default options the list's tree is the tree of the window's outline, on any list
// whose segments an outline line carries.
TEST(ListTree, ByDefaultBuildsTheTreeOfTheOutline) {
  std::mt19937 random(19);
  for (const char* name : {"C", kUtf8, kGbk}) {
    const LocaleScope locale(name);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    for (int round = 0; round < 300; ++round) {
      std::vector<std::string> codes(std::uniform_int_distribution<std::size_t>(0, 12)(random));
      for (std::string& code : codes) code = RandomCode(random, "-");
      if (reference::FirstUncarriedCode(codes) != 0) continue;
      TTreeNodes outline;
      try {
        LoadOutline(outline, *BuildOutline(codes));
      } catch (const ETreeViewError&) {
        continue;  // a segment that begins with a tab shifts a line; no tree to compare with
      }
      ListTree list({});
      for (const std::string& code : codes) list.Add(code);
      TTreeNodes tree;
      list.Fill(tree);
      ASSERT_EQ(TreeNotation(tree), TreeNotation(outline)) << name;
    }
  }
}

}  // namespace
}  // namespace pathtree
