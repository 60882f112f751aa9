// Turning path codes into outline text. Expected outlines are written as the code's examples
// write them: a dot · for each tab, " / " between lines; CR LF ends every line of the real text.
#include <pathtree/Errors.h>
#include <pathtree/OutlineBuilder.h>

#include "tests/support/Fixture.h"
#include "tests/support/GeneratedLocales.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace pathtree {

namespace {

constexpr std::string_view kTabMark = "·";

std::string OutlineText(std::string_view dotted) {
  if (dotted.empty()) return {};
  std::string text;
  for (std::size_t at = 0; at <= dotted.size();) {
    std::size_t end = dotted.find(" / ", at);
    if (end == std::string_view::npos) end = dotted.size();
    std::string_view line = dotted.substr(at, end - at);
    while (line.starts_with(kTabMark)) {
      text += '\t';
      line.remove_prefix(kTabMark.size());
    }
    text.append(line);
    text += "\r\n";
    at = end + 3;
  }
  return text;
}

std::string Build(const std::vector<std::string>& codes) {
  const auto stream = BuildOutline(codes);
  EXPECT_EQ(stream->Position(), 0u) << "the stream is handed on at its start";
  return std::string(stream->ReadToEnd());
}

TEST(BuildOutline, WritesTheWindowListAsSeventeenLines) {
  const std::string text = Build(kWindowCodes);
  EXPECT_EQ(text, kWindowOutline);
  EXPECT_EQ(text.size(), 79u);
}

struct BuildCase {
  const char* what;
  std::vector<std::string> codes;
  std::string_view outline;  // dotted notation
};

const BuildCase kBuildCases[] = {
    {"no codes", {}, ""},
    {"codes without segments", {"", "   ", "\t"}, ""},
    {"one segment makes a root line", {"2"}, "2"},
    {"one segment adds nothing to its group", {"2-1", "2"}, "2 / ·1"},
    {"the same code twice", {"1-2-3", "1-2-3"}, "1 / ·2 / ··3"},
    {"letter case of the first spelling", {"Ab-c", "aB-C"}, "Ab / ·c"},
    {"case ignored below the root", {"1-a-x", "1-A-y"}, "1 / ·a / ··x / ··y"},
    {"an empty root", {"-1"}, " / ·1"},
    {"an empty segment is a line of tabs", {"1--3", "1--4"}, "1 / · / ··3 / ··4"},
    {"a deeper segment under a new branch is written again",
     {"1-3-1-5", "1-3-2-5"},
     "1 / ·3 / ··1 / ···5 / ··2 / ···5"},
    {"no line is two levels deeper than the one before",
     {"1-3-5-7-9", "1-3-6", "1-3-6-7-9-11"},
     "1 / ·3 / ··5 / ···7 / ····9 / ··6 / "
     "···7 / ····9 / ·····11"},
    {"another group between does not change a group's branch",
     {"1-2", "1-3", "2-5", "1-2-3"},
     "1 / ·2 / ·3 / ·2 / ··3 / 2 / ·5"},
    {"a group that comes back keeps its place", {"1-2", "2-1", "1-3"}, "1 / ·2 / ·3 / 2 / ·1"},
    {"a branch that comes back is written again",
     {"1-2-1", "1-3", "1-2-2"},
     "1 / ·2 / ··1 / ·3 / ·2 / ··2"},
    {"a shallower code moves the branch back", {"1-2-3", "1-2", "1-2-4"}, "1 / ·2 / ··3 / ··4"},
    {"segment text is copied unchanged", {"A-\"\t\tB\"", "A-\" x\r\n\""}, "A / ·\t\tB / · x\r\n"},
};

TEST(BuildOutline, WritesEachBranchOnceAndNeverUnderAWrongParent) {
  for (const BuildCase& c : kBuildCases) {
    EXPECT_EQ(Build(c.codes), OutlineText(c.outline)) << c.what;
  }
}

TEST(BuildOutline, ComparesNonAsciiLettersUnderTheUserLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  EXPECT_EQ(Build({"\xc3\x89t\xc3\xa9-x", "\xc3\xa9t\xc3\xa9-X"}), "\xc3\x89t\xc3\xa9\r\n\tx\r\n");
  // Bytes that are no character of the code page are equal only to themselves.
  EXPECT_EQ(Build({"\xff-a", "\xfe-a", "\xff-A"}), "\xff\r\n\ta\r\n\xfe\r\n\ta\r\n");
  std::setlocale(LC_ALL, "C");
}

struct LocaleBuildCase {
  const char* locale;
  std::vector<std::string> codes;
  std::string_view outline;  // dotted notation
};

const LocaleBuildCase kLocaleBuildCases[] = {
    // A three-byte character before a hyphen ends at the hyphen.
    {generated_locale::kEucJp, {"\x8f\xb0\xa1-x", "\x8f\xb0\xa1-y"}, "\x8f\xb0\xa1 / ·x / ·y"},
    // A lead byte and the byte after it are one character, even where they do not decode; the
    // second byte is no letter to fold.
    {generated_locale::kGbk, {"\xa1\x41-x", "\xa1\x61-y"}, "\xa1\x41 / ·x / \xa1\x61 / ·y"},
    {generated_locale::kGbk, {"\x81-1", "\x81-1-2"}, "\x81-1 / ·2"},
};

TEST(BuildOutline, ReadsCodesAsTheLocaleInForceDoes) {
  for (const LocaleBuildCase& c : kLocaleBuildCases) {
    const LocaleScope locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    EXPECT_EQ(Build(c.codes), OutlineText(c.outline)) << c.locale << ": " << c.codes.front();
  }
}

TEST(BuildOutline, GivesTheSameTextOnEveryCall) {
  EXPECT_EQ(Build(kWindowCodes), Build(kWindowCodes));
}

// Lists whose neighbouring codes begin with the same bytes, which the builder takes as present
// without comparing them again: every way in which such a start can still differ in meaning.
const std::vector<std::vector<std::string>> kSharedStartLists = {
    {"1-2-3", "1-2", "1-2-3"},                 // a code wholly present, then its longer neighbour
    {"a-B-c", "A-b-C-d", "a-b-c-d"},           // the same segments in another letter case
    {"1-2-3", "1,2-4", "1-2,5"},               // a comma where the neighbour has a hyphen
    {"1-2", "1-2-", "1-2--3", "1-2-"},         // empty segments at the end and between
    {"1-22", "1-2", "1-2-1", "1-22-1"},        // the shared start ends inside a segment
    {"10-1", "1-1", "10-2"},                   // and inside the root
    {"1-2-3", "", "1-2-4"},                    // an empty code between neighbours
    {"1-2-3", "1-2 -4", "1-2-5", "1-2  5"},    // blanks, which need the whole scan, between plain codes
    {"1-\"2\"-3", "1-2-3", "1-\"2-3\"", "1-\"2-3\"-4"},  // quoted segments beside plain ones
    {"1-2-3", "2-1", "1-2-4", "2-1-1"},        // another group between neighbours of one
    {"1-2-3-4", "1-2-3-4", "1-2-3"},           // the same code again
    {"x-\xa1\x41-1", "x-\xa1\x41-2"},         // bytes above 127
};

// Lists in which each code begins with a random number of bytes of the code before it, then goes
// on with random pieces: separators, blanks, quotes, letters in either case, bytes above 127.
std::vector<std::string> SharedStartList(std::mt19937& random) {
  static const std::vector<std::string> kPieces = {"1", "2", "a", "A", "b", "-", "-", ",", " ", "\"", "\xa1", "\xc3\xa9", "\xc3\x89"};
  auto pick = [&](std::size_t below) { return std::uniform_int_distribution<std::size_t>(0, below - 1)(random); };
  std::vector<std::string> codes;
  std::string code;
  for (std::size_t n = 1 + pick(30); n > 0; --n) {
    code.resize(pick(code.size() + 1));
    for (std::size_t pieces = pick(6); pieces > 0; --pieces) code += kPieces[pick(kPieces.size())];
    codes.push_back(code);
  }
  return codes;
}

TEST(BuildOutline, AgreesWithAPlainReadingOfTheRulesWhereNeighbouringCodesBeginAlike) {
  for (const auto& codes : kSharedStartLists) EXPECT_EQ(Build(codes), reference::Build(codes)) << codes.front();
  // A long code is not kept to compare its neighbour with; the result is the same.
  const std::string longStart(5000, 'x');
  const std::vector<std::string> longCodes = {longStart + "-1", longStart + "-1-2", longStart + "-1"};
  EXPECT_EQ(Build(longCodes), reference::Build(longCodes));

  for (const char* locale : {"C", generated_locale::kUtf8, generated_locale::kGbk}) {
    const LocaleScope scope(locale);
    ASSERT_TRUE(scope.Ok()) << scope.Missing();
    std::mt19937 random(7);
    for (int list = 0; list < 2000; ++list) {
      const std::vector<std::string> codes = SharedStartList(random);
      ASSERT_EQ(Build(codes), reference::Build(codes)) << locale << ", list " << list;
    }
  }
}

// Lists in which groups take turns while their branches go deep, come back, and grow past
// the room their open paths had when another group last wrote.
std::vector<std::string> DeepTurnsList(std::mt19937& random) {
  static const std::vector<std::string> kRoots = {"A", "B", "a", "C", "\"B\""};
  auto pick = [&](std::size_t below) { return std::uniform_int_distribution<std::size_t>(0, below - 1)(random); };
  std::vector<std::vector<std::string>> paths(kRoots.size());
  std::vector<std::string> codes;
  for (std::size_t n = 1 + pick(40); n > 0; --n) {
    const std::size_t root = pick(kRoots.size());
    std::vector<std::string>& path = paths[root];
    path.resize(pick(path.size() + 1));
    for (std::size_t more = pick(3) == 0 ? pick(70) : pick(3); more > 0; --more) path.push_back(std::to_string(pick(3)));
    std::string code = kRoots[root];
    for (const std::string& segment : path) code += "-" + segment;
    codes.push_back(code);
  }
  return codes;
}

TEST(BuildOutline, KeepsEachGroupsOpenPathWhileOtherGroupsWrite) {
  const std::string deep = [] {
    std::string code = "A";
    for (int depth = 0; depth < 300; ++depth) code += "-1";
    return code;
  }();
  const std::vector<std::vector<std::string>> lists = {
      {"A-1-2-3", "B-1", "A-1-2-4", "b-1-2", "A-1-5", "B-1-2-3", "a-1-5-6"},
      {deep, "B", "A", "B", "A", deep + "-2", "B-1", deep.substr(0, 201) + "-3", "A-1"},
      {"A-1", "B-1-1-1-1-1-1-1-1", "A-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1", "B-1-1-1-1-1-1-1-1-2", "A-1-1-2"},
  };
  for (const auto& codes : lists) EXPECT_EQ(Build(codes), reference::Build(codes)) << codes.front().substr(0, 20);
  std::mt19937 random(5);
  for (int list = 0; list < 2000; ++list) {
    const std::vector<std::string> codes = DeepTurnsList(random);
    const std::string expected = reference::Build(codes);
    ASSERT_EQ(Build(codes), expected) << "list " << list;
    // The same as lines of one text, read in place.
    std::string text;
    for (const std::string& code : codes) text += code + "\n";
    OutlineWriter writer;
    writer.AddLines(text);
    ASSERT_EQ(writer.Finish()->DataString(), expected) << "list " << list;
  }
}

TEST(BuildOutline, EndsEveryLineWithTheLineEndAskedFor) {
  const std::vector<std::vector<std::string>> lists = {
      {},
      kWindowCodes,
      {"-1", "1-2", "2-1", "1-3"},                                  // an empty root; a group that comes back
      {"1-\"a\r\nb\"", "1-\"c\rd\"-\"e\nf\"", "\"\r\"-x"},  // segments that hold line end bytes
  };
  for (const auto& codes : lists) {
    EXPECT_EQ(BuildOutline(codes, LineEnd::Lf)->DataString(), reference::Build(codes, "\n")) << codes.size();
    EXPECT_EQ(BuildOutline(codes, LineEnd::CrLf)->DataString(), reference::Build(codes, "\r\n")) << codes.size();
  }
  std::mt19937 random(3);
  for (int list = 0; list < 500; ++list) {
    const std::vector<std::string> codes = SharedStartList(random);
    ASSERT_EQ(BuildOutline(codes, LineEnd::Lf)->DataString(), reference::Build(codes, "\n")) << "list " << list;
  }
}

// Codes made by walking a random tree depth first, so that every branch's codes stand together,
// with each segment spelled in a random mix of letter case each time it is written.
class RandomTree {
public:
  explicit RandomTree(std::uint32_t seed) : random_(seed) {}

  std::vector<std::string> Codes() {
    std::vector<std::string> codes;
    const int roots = Pick(1, 4);
    for (int root = 0; root < roots; ++root) Walk({Name(root)}, codes);
    return codes;
  }

private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  static std::string Name(int n) { return "n" + std::string(1, static_cast<char>('a' + n % 26)) + std::to_string(n); }

  std::string Spell(const std::string& name) {
    std::string spelled = name;
    for (char& c : spelled)
      if (c >= 'a' && c <= 'z' && Pick(0, 1) == 1) c = static_cast<char>(c - 'a' + 'A');
    return spelled;
  }

  std::string CodeOf(const std::vector<std::string>& path) {
    std::string code;
    for (const std::string& name : path) code += (code.empty() ? "" : "-") + Spell(name);
    return code;
  }

  void Walk(std::vector<std::string> path, std::vector<std::string>& codes) {
    const bool leaf = path.size() >= 9 || Pick(0, 9) < static_cast<int>(path.size());
    if (leaf || Pick(0, 4) == 0) codes.push_back(CodeOf(path));
    if (leaf) return;
    const int children = Pick(1, 4);
    for (int child = 0; child < children; ++child) {
      path.push_back(Name(child));
      Walk(path, codes);
      path.pop_back();
    }
  }

  std::mt19937 random_;
};

std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The checked build refuses exactly the segments that would load as another level or line, and
// gives the plain build's text for every other list.
TEST(BuildCheckedOutlineText, RefusesTheFirstSegmentThatAnOutlineLineCannotCarry) {
  struct CheckedCase {
    const char* locale;
    std::vector<std::string> codes;
    std::string message;  // empty where the list is built
    std::size_t code;
    std::size_t segment;
  };
  using namespace std::string_literals;
  const CheckedCase cases[] = {
      {"C", {"1-2", "1-\" x\""}, "Path code 2, segment 2: \" x\" cannot stand in an outline line", 2, 2},
      {"C", {"a-\"line\rbreak\""}, "Path code 1, segment 2: \"line\\rbreak\" cannot stand in an outline line", 1, 2},
      {"C", {"1-\" x\"-\" y\""}, "Path code 1, segment 2: \" x\" cannot stand in an outline line", 1, 2},
      {"C", {"\"\tx\"-1"}, "Path code 1, segment 1: \"\\tx\" cannot stand in an outline line", 1, 1},
      {"C", {"1-\"a\nb\""}, "Path code 1, segment 2: \"a\\nb\" cannot stand in an outline line", 1, 2},
      {generated_locale::kGbk, {"1-\x81\r2"}, "Path code 1, segment 2: \"\\x81\\r2\" cannot stand in an outline line", 1, 2},
      // Carried: a blank or tab inside a quoted segment, a quote within one, a CR that separates.
      {"C", {"1-\"a b\"", "1-\"x\ty\"", "a\"b-c"}, "", 0, 0},
      {"C", {"1\r-2", kWindowCodes[0]}, "", 0, 0},
      {"C", kWindowCodes, "", 0, 0},
  };
  for (const CheckedCase& c : cases) {
    LocaleScope locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    SCOPED_TRACE(::testing::PrintToString(c.codes));
    if (c.message.empty()) {
      EXPECT_EQ(BuildCheckedOutlineText(c.codes), BuildOutline(c.codes)->DataString());
      continue;
    }
    try {
      BuildCheckedOutlineText(c.codes);
      ADD_FAILURE() << "built";
    } catch (const EUncarriedSegment& refused) {
      EXPECT_EQ(refused.Message(), c.message);
      EXPECT_EQ(refused.Code(), c.code);
      EXPECT_EQ(refused.Segment(), c.segment);
    }
  }
}

TEST(BuildOutlineText, GivesTheStreamsTextInEitherLineEnd) {
  EXPECT_EQ(BuildOutlineText(kWindowCodes), kWindowOutline);
  EXPECT_EQ(BuildOutlineText(kWindowCodes, LineEnd::Lf), BuildOutline(kWindowCodes, LineEnd::Lf)->DataString());
}

// Codes held as views or written as a braced list give the text that the same codes as strings
// give, in every one of the three builds, and the checked build refuses through views as well.
TEST(BuildOutline, TakesCodesAsStringsViewsOrABracedList) {
  const std::vector<std::string_view> views(kWindowCodes.begin(), kWindowCodes.end());
  EXPECT_EQ(BuildOutline(views)->DataString(), kWindowOutline);
  EXPECT_EQ(BuildOutlineText(views, LineEnd::Lf), BuildOutlineText(kWindowCodes, LineEnd::Lf));
  EXPECT_EQ(BuildCheckedOutlineText(views), kWindowOutline);

  const std::string braced = OutlineText("1 / ·1 / ·2 / ··1 / 2");
  EXPECT_EQ(BuildOutline({"1-1", "1-2-1", "2"})->DataString(), braced);
  EXPECT_EQ(BuildOutlineText({"1-1", "1-2-1", "2"}), braced);
  EXPECT_EQ(BuildCheckedOutlineText({"1-1", "1-2-1", "2"}), braced);
  EXPECT_EQ(BuildOutlineText({}), "");
  const std::string kept = "1-2";  // a list of views of strings held elsewhere
  EXPECT_EQ(BuildOutlineText({std::string_view(kept), "1-3"}, LineEnd::Lf), "1\n\t2\n\t3\n");

  const std::string_view fixed[] = {"a-b", "a-c"};
  EXPECT_EQ(BuildOutlineText(fixed), BuildOutlineText(std::vector<std::string>{"a-b", "a-c"}));

  try {
    BuildCheckedOutlineText({"1-2", "1-\" x\""});
    ADD_FAILURE() << "built";
  } catch (const EUncarriedSegment& refused) {
    EXPECT_EQ(refused.Message(), "Path code 2, segment 2: \" x\" cannot stand in an outline line");
  }
}

TEST(BuildOutline, WritesOneLinePerDistinctPrefixOfCodesThatStandTogether) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const std::vector<std::string> codes = RandomTree(seed).Codes();
    std::vector<std::string> expected;  // folded prefixes, in order of first occurrence
    std::set<std::string> seen;
    for (const std::string& code : codes) {
      std::string prefix;
      for (std::size_t at = 0; at <= code.size(); ++at) {
        if (at < code.size() && code[at] != '-') continue;
        prefix = Folded(code.substr(0, at));
        if (seen.insert(prefix).second) expected.push_back(prefix);
      }
    }

    const std::string text = Build(codes);
    std::vector<std::string> written;
    std::vector<std::string> path;
    std::size_t previousDepth = 0;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "seed " << seed << ": a line without CR LF";
      const std::string line = text.substr(at, end - at);
      const std::size_t depth = line.find_first_not_of('\t');
      ASSERT_LE(depth, previousDepth + 1) << "seed " << seed << ": line " << written.size() + 1;
      path.resize(depth);
      path.push_back(Folded(line.substr(depth)));
      std::string prefix;
      for (const std::string& name : path) prefix += (prefix.empty() ? "" : "-") + name;
      written.push_back(prefix);
      previousDepth = depth;
      at = end + 2;
    }
    ASSERT_EQ(written, expected) << "seed " << seed;
  }
}

}  // namespace

}  // namespace pathtree
