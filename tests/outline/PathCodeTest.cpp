// Splitting path codes into segments. Segments are shown as the code's examples write them:
// each between square brackets, [] for an empty one, separated by spaces.
#include "outline/PathCode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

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

}  // namespace
