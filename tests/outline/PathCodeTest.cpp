// Splitting path codes into segments. Segments are shown as the code's examples write them:
// each between square brackets, [] for an empty one, separated by spaces.
#include <pathtree/PathCode.h>
#include "outline/PlainCodeReader.h"

#include "tests/support/GeneratedLocales.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

namespace {

std::string Bracketed(const SegmentList& segments) {
  std::string shown;
  for (std::size_t i = 0; i < segments.Count(); ++i) {
    if (i > 0) shown += ' ';
    shown += '[';
    shown += segments[i];
    shown += ']';
  }
  return shown;
}

std::string Split(std::string_view code, const LeadBytes& lead = LeadBytes()) {
  SegmentList segments;
  SplitPathCode(code, segments, lead);
  return Bracketed(segments);
}

struct SplitCase {
  std::string_view code;
  std::string_view segments;  // "" when the code yields none
};

// Written with std::string_view literals so that an embedded NUL stays part of the code.
using namespace std::string_view_literals;

const SplitCase kSplitCases[] = {
    {"1-2-2-1", "[1] [2] [2] [1]"},
    {"2", "[2]"},
    {"", ""},
    {"   ", ""},
    {"1--2", "[1] [] [2]"},
    {"1-", "[1] []"},
    {"-1", "[] [1]"},
    {"-", "[] []"},
    {"--", "[] [] []"},
    {"1- ", "[1]"},
    {" 1 - 2 ", "[1] [2]"},
    {"1 -2", "[1] [2]"},
    {"1 - - 2", "[1] [] [2]"},
    {"1 2", "[1] [2]"},
    {"1 2-3", "[1] [2] [3]"},
    {"a,b", "[a] [b]"},
    {"1,-2", "[1] [] [2]"},
    {"Ab-cD", "[Ab] [cD]"},
    {"x-x", "[x] [x]"},
    // Control characters are blanks.
    {"1\t2", "[1] [2]"},
    {"1-\t", "[1]"},
    {"\x01" "1\x1f-\x7f", "[1] [\x7f]"},
    // Quoted segments: a hyphen inside becomes a comma, a doubled quote stands for one.
    {R"("x-y"-z)", "[x,y] [z]"},
    {R"("a""b"-c)", "[a\"b] [c]"},
    {R"("")", "[]"},
    {R"(1-""-2)", "[1] [] [2]"},
    {R"(" x "-y)", "[ x ] [y]"},
    {R"("x"y)", "[x] [y]"},
    {R"(x"y")", "[x\"y\"]"},
    {R"("ab-c)", "[ab,c]"},
    {R"("a)", "[a]"},
    {R"("a"")", "[a\"]"},
    {"\"\t\tB\"", "[\t\tB]"},
    // The code ends at its first NUL.
    {"1-\0" "2"sv, "[1] []"},
    {"\0" "1-2"sv, ""},
    // Bytes from 128 up are ordinary, whatever they are in a double-byte code page.
    {"\x81-1", "[\x81] [1]"},
};

TEST(SplitPathCode, SplitsEveryCodeByTheSameRules) {
  for (const SplitCase& c : kSplitCases) {
    EXPECT_EQ(Split(c.code), c.segments) << "code: [" << c.code << "]";
  }
}

TEST(SplitPathCode, TakesALeadByteAndTheByteAfterItForOneOrdinaryCharacter) {
  LeadBytes lead;
  lead.set(0x81);
  const SplitCase cases[] = {
      {"\x81-1", "[\x81-1]"},
      {"1-\x81,", "[1] [\x81,]"},
      {"\x81 -2", "[\x81 ] [2]"},
      {"\"\x81\"\"", "[\x81\"]"},  // the quote after the lead byte is its second byte, not a closing quote
      {"\"\x81-\"-x", "[\x81-] [x]"},
      {"1-\x81", "[1] [\x81]"},  // a lead byte at the very end stands alone
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(Split(c.code, lead), c.segments) << "code: [" << c.code << "]";
  }
}

TEST(SplitPathCode, EmptiesAReusedListFirst) {
  SegmentList segments;
  SplitPathCode("a-b-c", segments, LeadBytes());
  SplitPathCode("d", segments, LeadBytes());
  EXPECT_EQ(Bracketed(segments), "[d]");
  SplitPathCode("   ", segments, LeadBytes());
  EXPECT_TRUE(segments.Empty());
}

struct LocaleSplitCase {
  const char* locale;
  std::string_view code;
  std::string_view segments;
};

using namespace generated_locale;

// Under the locale's own reading: a character is as long as the C library says, and in a
// double-byte code page a lead byte takes the byte after it, whatever that byte is.
const LocaleSplitCase kLocaleSplitCases[] = {
    {kEucJp, "\x8f\xb0\xa1-x", "[\x8f\xb0\xa1] [x]"},        // a three-byte character, then a hyphen
    {kEucJp, "\"\x8f\xb0\xa1\"-x", "[\x8f\xb0\xa1] [x]"},  // ... before a closing quote
    {kEucJp, "\xa4\xa2 \xa4\xa4", "[\xa4\xa2] [\xa4\xa4]"},
    {kEucJp, "\xa1-1", "[\xa1] [1]"},  // a lead byte that begins no character is one byte
    {kEucJp, "1-\x8f\xb0", "[1] [\x8f\xb0]"},  // a character cut short by the end
    {kGbk, "\xd6\xd0-x", "[\xd6\xd0] [x]"},
    {kGbk, "\x81-1", "[\x81-1]"},  // a lead byte and a hyphen
    {kGbk, "\"\x81\"\"", "[\x81\"]"},
    {kGbk, "1-\x81", "[1] [\x81]"},
    {kShiftJis, "\x83\x5c-x", "[\x83\x5c] [x]"},
    {kShiftJis, "\x81-1", "[\x81-1]"},
    {kShiftJis, "\xb1-1", "[\xb1] [1]"},  // a one-byte katakana
    {kBig5, "\xa4\x40-x", "[\xa4\x40] [x]"},
    {kBig5, "\xa4 1", "[\xa4 1]"},
    {kUtf8, "\xc3\xa9-\xc3\xbc", "[\xc3\xa9] [\xc3\xbc]"},
    {kUtf8, "\xc3-1", "[\xc3] [1]"},
};

TEST(SplitPathCode, ReadsCharactersAsTheLocaleInForceDoes) {
  for (const LocaleSplitCase& c : kLocaleSplitCases) {
    const LocaleScope locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    SegmentList segments;
    SplitPathCode(c.code, segments);
    EXPECT_EQ(Bracketed(segments), c.segments) << c.locale << ", code: [" << c.code << "]";
  }
}

// A lead byte and a hyphen: one character in GBK, two in EUC-JP and in C.
std::string SplitLeadAndHyphen() {
  SegmentList segments;
  SplitPathCode("\xa1-1", segments);
  return Bracketed(segments);
}

TEST(SplitPathCode, SeesEveryChangeOfLocale) {
  const char* const sequence[] = {"C", kGbk, "C", kEucJp, kGbk, kUtf8};
  for (const char* name : sequence) {
    const LocaleScope locale(name);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    EXPECT_EQ(SplitLeadAndHyphen(), name == kGbk ? "[\xa1-1]" : "[\xa1] [1]") << name;
  }
  // A locale of this thread alone, with the program's locale left as it is. Copied from the
  // program's locale while that is GBK, since newlocale leaks its search path under LOCPATH.
  locale_t gbk = nullptr;
  {
    const LocaleScope locale(kGbk);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    gbk = duplocale(LC_GLOBAL_LOCALE);
  }
  ASSERT_NE(gbk, static_cast<locale_t>(nullptr));
  EXPECT_EQ(SplitLeadAndHyphen(), "[\xa1] [1]");
  uselocale(gbk);
  EXPECT_EQ(SplitLeadAndHyphen(), "[\xa1-1]") << "under uselocale";
  uselocale(LC_GLOBAL_LOCALE);
  freelocale(gbk);
  EXPECT_EQ(SplitLeadAndHyphen(), "[\xa1] [1]");
}

TEST(SplitPathCode, FindsNoLeadBytesInASingleByteOrUtf8Locale) {
  for (const char* locale : {"C", "C.UTF-8"}) {
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    EXPECT_TRUE(LocaleLeadBytes().none()) << locale;
    // UTF-8 continuation bytes never separate: "é-ü" keeps both letters whole.
    SegmentList segments;
    SplitPathCode("\xc3\xa9-\xc3\xbc", segments);
    EXPECT_EQ(Bracketed(segments), "[\xc3\xa9] [\xc3\xbc]") << locale;
  }
  std::setlocale(LC_ALL, "C");
}

struct PlainCase {
  std::string_view text;
  std::size_t from;                  // where the reading starts
  std::vector<std::size_t> kept;     // ends of the segments before `from`, kept as they are
  std::vector<std::size_t> ends;     // all ends after the reading, or none where it gives 0
  std::size_t stop;                  // where it stopped
};

const PlainCase kPlainCases[] = {
    {"1-22,3", 0, {}, {1, 4, 6}, 6},
    {"", 0, {}, {0}, 0},                     // nothing read: one empty segment, which callers skip
    {"1-", 0, {}, {1, 2}, 2},                // a separator at the end ends with an empty segment
    {"-", 0, {}, {0, 1}, 1},
    {"1-2\n3", 0, {}, {1, 3}, 3},            // a line end stops the reading
    {"1-2\r\n3", 0, {}, {1, 3}, 3},          // CR LF as well
    {"1-2-3", 2, {1}, {1, 3, 5}, 5},         // from a kept segment's separator on
    {"1-2-3\n", 4, {1, 3}, {1, 3, 5}, 5},
    {"1 2", 0, {}, {}, 0},                   // a blank needs the whole scan
    {"1-\"2\"", 0, {}, {}, 0},               // so does a quote
    {"1\r2", 0, {}, {}, 0},                  // and a CR that ends no line
    {std::string_view("1\0-2", 4), 0, {}, {}, 0},  // and a NUL
    {"1-2 ", 2, {1}, {}, 0},                 // a blank after the kept segments
};

TEST(FindPlainSegmentEnds, ReadsCodesOfSeparatorsAndOneByteCharactersInPlace) {
  for (const PlainCase& c : kPlainCases) {
    std::vector<std::size_t> ends(c.text.size() + 1, 99);
    std::copy(c.kept.begin(), c.kept.end(), ends.begin());
    const PlainEnds read = FindPlainSegmentEnds(c.text, c.from, ends, c.kept.size(), CodePage(LeadBytes()));
    ASSERT_EQ(read.segments, c.ends.size()) << c.text;
    if (read.segments == 0) continue;
    EXPECT_EQ(std::vector<std::size_t>(ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(read.segments)), c.ends) << c.text;
    EXPECT_EQ(read.stop, c.stop) << c.text;
  }
  // A lead byte of a double-byte code page needs the whole scan too: the byte after it may be a
  // hyphen that separates nothing.
  LeadBytes lead;
  lead.set(0x81);
  std::vector<std::size_t> ends(8);
  EXPECT_EQ(FindPlainSegmentEnds("1-\x81-", 0, ends, 0, CodePage(lead)).segments, 0u);
  EXPECT_EQ(FindPlainSegmentEnds("1-\x82-", 0, ends, 0, CodePage(lead)).segments, 3u);
}

}  // namespace

}  // namespace pathtree
