// Spelling node texts as path code segments, and which segments an outline line can carry.
// Every spelling is checked against the real splitter, not against an expected string alone.
#include <pathtree/PathCode.h>
#include <pathtree/SegmentText.h>

#include "tests/support/GeneratedLocales.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pathtree {

namespace {

using namespace std::string_literals;

struct SpellCase {
  std::string text;
  std::string spelled;
};

const CodePage kSingleBytes{LeadBytes{}};

// The segments that the splitter reads from a code.
std::vector<std::string> Split(const std::string& code, const LeadBytes& lead = {}) {
  SegmentList segments;
  SplitPathCode(code, segments, lead);
  return segments.ToVector();
}

TEST(SpellSegment, QuotesExactlyWhereTheSplitterWouldReadOtherwise) {
  const std::vector<SpellCase> cases = {
      {"12", "12"},
      {"Ab", "Ab"},
      {"x\"y", "\"x\"\"y\""},  // a quote anywhere is quoted and doubled
      {"\"", "\"\"\"\""},
      {"", "\"\""},
      {"a,b", "\"a,b\""},
      {"a b", "\"a b\""},
      {"B  ", "\"B  \""},
      {"a\tb", "\"a\tb\""},
      {"a\x01", "\"a\x01\""},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // bytes from 128 up are ordinary
      {"a\x7f", "a\x7f"},
  };
  for (const SpellCase& c : cases) {
    std::string code;
    ASSERT_TRUE(SpellSegment(c.text, false, kSingleBytes, code)) << c.text;
    EXPECT_EQ(code, c.spelled) << c.text;
    EXPECT_EQ(Split(code + "-z"), (std::vector<std::string>{c.text, "z"})) << code;
  }
}

TEST(SpellSegment, RefusesTextsThatNoCodeSpells) {
  const std::vector<std::string> texts = {"a-b", "-", "x\0y"s};
  for (const std::string& text : texts) {
    std::string code = "kept";
    EXPECT_FALSE(SpellSegment(text, true, kSingleBytes, code)) << text;
    EXPECT_EQ(code, "kept") << "nothing is appended";
  }
}

// A code page where 0x81 begins a two-byte character, as in the double-byte code pages.
LeadBytes OneLeadByte() {
  LeadBytes lead;
  lead.set(0x81);
  return lead;
}

TEST(SpellSegment, TakesATwoByteCharacterAsOne) {
  const LeadBytes lead = OneLeadByte();
  struct LeadCase {
    std::string text;
    bool last;
    bool spellable;
  };
  const std::vector<LeadCase> cases = {
      {"\x81-", false, true},        // the hyphen is the character's second byte
      {"\x81\"a", false, true},      // so is this quote: no quotes needed
      {"\x81\" b", false, true},     // quoted for the blank; the second byte is not doubled
      {"a\x81", true, true},         // a lone lead byte at the very end of a code
      {"a\x81", false, false},       // it would take the hyphen after it
      {"a \x81", true, true},        // quoted, with no closing quote for it to take
      {"A\"\x81", true, true},       // likewise for a quote
      {"a \x81", false, false},
  };
  for (const LeadCase& c : cases) {
    std::string code;
    ASSERT_EQ(SpellSegment(c.text, c.last, CodePage(lead), code), c.spellable) << c.text;
    if (!c.spellable) continue;
    const std::string full = c.last ? "z-" + code : code + "-z";
    const auto expected = c.last ? std::vector<std::string>{"z", c.text} : std::vector<std::string>{c.text, "z"};
    EXPECT_EQ(Split(full, lead), expected) << full;
  }
}

// Under EUC-JP a character may be three bytes long; taken as a pair and a lone lead byte, this
// one would seem to swallow the hyphen after it.
TEST(SpellSegment, ReadsCharactersAsTheLocaleDoes) {
  const LocaleScope locale(generated_locale::kEucJp);
  ASSERT_TRUE(locale.Ok()) << locale.Missing();
  const std::string kanji = "\x8F\xB0\xA1";
  for (const std::string& text : {kanji, kanji + " " + kanji}) {
    std::string code;
    ASSERT_TRUE(SpellSegment(text, false, CodePage::Current(), code)) << text;
    SegmentList segments;
    SplitPathCode(code + "-z", segments);
    EXPECT_EQ(segments.ToVector(), (std::vector<std::string>{text, "z"})) << code;
  }
}

// Random texts of the bytes that matter to the splitter: whatever SpellSegment accepts, the
// splitter reads back as the same one segment, in a single-byte and in a double-byte code page.
TEST(SpellSegment, RoundTripsRandomTextsThroughTheSplitter) {
  const std::string alphabet = "a1\",  \t\x01\x81\xc3\xa9-";
  std::mt19937 random(7);
  for (const LeadBytes& lead : {LeadBytes{}, OneLeadByte()}) {
    for (int round = 0; round < 5000; ++round) {
      std::string text;
      const int length = static_cast<int>(random() % 6);
      for (int i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
      const bool last = random() % 2 == 0;
      std::string code = "r-";
      if (!SpellSegment(text, last, CodePage(lead), code)) continue;
      if (!last) code += "-z";
      const auto expected = last ? std::vector<std::string>{"r", text} : std::vector<std::string>{"r", text, "z"};
      ASSERT_EQ(Split(code, lead), expected) << code;
    }
  }
}

TEST(FitsOutlineLine, RefusesWhatWouldLoadAsAnotherLevelOrLine) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"x", true},   {"", true},      {"x y ", true},  {"x\ty", true}, {"a\x01", true},
      {" x", false}, {"\tx", false},  {"x\ry", false}, {"x\n", false},
  };
  for (const auto& [segment, fits] : cases) EXPECT_EQ(FitsOutlineLine(segment), fits) << Printable(segment, kSingleBytes);
}

// A printable character of the locale stands as it is; every other byte is escaped, so that
// no control byte, C1 control or byte that decodes to nothing reaches a terminal.
TEST(Printable, WritesEveryByteThatIsNoPrintableCharacterAsAnEscape) {
  struct Case {
    const char* locale;
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"C", "a\tb\r\n\x01\x7f\\ x", "a\\tb\\r\\n\\x01\\x7F\\\\ x"},
      {"C", "\xc3\xa9\xff", "\\xC3\\xA9\\xFF"},
      {generated_locale::kUtf8, "a\tb\r\n\x01\x7f\\ \xc3\xa9", "a\\tb\\r\\n\\x01\\x7F\\\\ \xc3\xa9"},
      {generated_locale::kUtf8, "\xff\xc3(\xed\xa0\x80", "\\xFF\\xC3(\\xED\\xA0\\x80"},
      {generated_locale::kUtf8, "\xc2\x9b[2J\xc2\x85", "\\xC2\\x9B[2J\\xC2\\x85"},
      {generated_locale::kEucJp, "\xa4\xa2\x8e", "\xa4\xa2\\x8E"},
  };
  for (const Case& c : cases) {
    const LocaleScope locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    EXPECT_EQ(Printable(c.text, CodePage::Current()), c.shown) << c.locale << " " << c.shown;
  }
}

TEST(Printable, ShowsAtMostSoManyCharacters) {
  EXPECT_EQ(Printable(std::string(kShownCharacters, 'x'), kSingleBytes), std::string(kShownCharacters, 'x'));
  EXPECT_EQ(Printable(std::string(kShownCharacters + 1, 'x'), kSingleBytes), std::string(kShownCharacters, 'x') + "...");
  EXPECT_EQ(Printable(std::string(kShownCharacters, '\x1b') + "x", kSingleBytes).size(), 4 * kShownCharacters + 3);
}

// Under the real double-byte locales: a character is shown as it is, its second byte a
// backslash or a quote included, and a lead byte that makes no character with a printable byte
// is escaped, so that it cannot take the byte that follows it in the message.
TEST(Printable, EscapesLeadBytesThatMakeNoCharacterInDoubleByteLocales) {
  struct Case {
    const char* locale;
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {generated_locale::kGbk, "\x81\r2", "\\x81\\r2"},
      {generated_locale::kGbk, "A\"\xc0", "A\"\\xC0"},
      {generated_locale::kGbk, "\xc4\xe3\x81\\", "\xc4\xe3\x81\\"},
      {generated_locale::kShiftJis, "\x81\r2", "\\x81\\r2"},
      {generated_locale::kShiftJis, "\x95\\\x1b", "\x95\\\\x1B"},
      {generated_locale::kBig5, "\xa4\n\xa4\x40", "\\xA4\\n\xa4\x40"},
  };
  for (const Case& c : cases) {
    const LocaleScope locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    EXPECT_EQ(Printable(c.text, CodePage::Current()), c.shown) << c.locale;
  }
}

}  // namespace

}  // namespace pathtree
