// Equality with letter case ignored, under C, C.UTF-8 and generated multibyte locales.
#include <pathtree/TextCompare.h>

#include "tests/support/GeneratedLocales.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

namespace pathtree {

namespace {

using namespace std::string_view_literals;

struct CompareCase {
  std::string_view a;
  std::string_view b;
  bool equal;
};

void ExpectCompares(const CaseFolder& folder, const CompareCase& c) {
  EXPECT_EQ(folder.Equal(c.a, c.b), c.equal) << "[" << c.a << "] vs [" << c.b << "]";
  EXPECT_EQ(folder.Equal(c.b, c.a), c.equal) << "[" << c.b << "] vs [" << c.a << "]";
  // The folded keys agree with Equal, so a lookup by key finds what Equal would.
  std::string keyA;
  std::string keyB;
  folder.Fold(c.a, keyA);
  folder.Fold(c.b, keyB);
  EXPECT_EQ(keyA == keyB, c.equal) << "keys of [" << c.a << "] and [" << c.b << "]";
}

TEST(CaseFolder, IgnoresLetterCaseInTheCLocale) {
  LocaleScope locale("C");
  ASSERT_TRUE(locale.Ok());
  const CaseFolder folder;
  const CompareCase cases[] = {
      {"Ab", "aB", true},       {"ab", "abc", false},     {"", "", true},
      {"\tA", "\ta", true},     {"\tA", "A", false},      {"[", "{", false},
      {"@", "`", false},        {"Z", "z", true},         {"\xc9", "\xe9", false},
      {"\xff", "\xff", true},   {"\xfe\xff", "\xff", false},
  };
  for (const CompareCase& c : cases) ExpectCompares(folder, c);
}

TEST(CaseFolder, FoldsNonAsciiLettersAndKeepsUndecodableBytesApart) {
  LocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.Ok());
  const CaseFolder folder;
  const CompareCase cases[] = {
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89", true},  // Été and éTÉ
      {"\xc3\x9c" "ber", "\xc3\xbc" "BER", true},         // Über and üBER
      {"\xce\xa3", "\xcf\x83", true},                     // Σ and σ
      {"\xc3\xa9", "e", false},                           // é is not e
      {"\xff", "\xfe", false},                            // two bytes that do not decode
      {"A\xff", "a\xff", true},                           // an undecodable byte equals only itself
      {"\xc3", "\xc3\xa9", false},                        // a character cut short
      {"\xc3" "A", "\xc3" "a", true},
      {"\xc3\xa9", "\xff\x00\x00\x00\xe9"sv, false},      // not fooled by the key's own markers
  };
  for (const CompareCase& c : cases) ExpectCompares(folder, c);
}

struct LocaleCompareCase {
  const char* locale;
  CompareCase compare;
};

using namespace generated_locale;

// A character that does not decode is read as the splitting reads it: in a double-byte code page
// a lead byte with the byte after it, else one byte. It stands for itself, so a second byte that
// looks like a letter is never folded, and decoding goes on after it.
const LocaleCompareCase kLocaleCompareCases[] = {
    {kGbk, {"\xa1\x41", "\xa1\x61", false}},  // a lead byte and a byte that cannot follow it
    {kGbk, {"\x81\x41", "\x81\x61", false}},  // two characters that differ
    {kGbk, {"\xa1\x41", "\xa1\x41", true}},
    {kGbk, {"\xa1\x41" "B", "\xa1\x41" "b", true}},
    {kGbk, {"A\xa1\x41", "a\xa1\x41", true}},
    {kGbk, {"X\x81", "x\x81", true}},  // a lead byte at the end stands alone
    {kGbk, {"\xa3\xc1", "\xa3\xe1", true}},  // full-width A and a
    {kShiftJis, {"\x85\x41", "\x85\x61", false}},
    {kShiftJis, {"\xb1" "A", "\xb1" "a", true}},  // a one-byte katakana, then a letter
    {kBig5, {"\xa4\x41", "\xa4\x61", false}},
    {kEucJp, {"\xa1\x41", "\xa1\x61", true}},  // no character holds a byte below 128: A is a letter
    {kEucJp, {"\x8f\xb0\xa1" "A", "\x8f\xb0\xa1" "a", true}},
    {kEucJp, {"\xa3\xc1", "\xa3\xe1", true}},
    {kEucJp, {"\xa1", "\xa2", false}},
};

TEST(CaseFolder, KeepsACharacterThatDoesNotDecodeWholeAndUnfolded) {
  for (const LocaleCompareCase& c : kLocaleCompareCases) {
    const LocaleScope locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << locale.Missing();
    SCOPED_TRACE(c.locale);
    ExpectCompares(CaseFolder(), c.compare);
  }
}

}  // namespace

}  // namespace pathtree
