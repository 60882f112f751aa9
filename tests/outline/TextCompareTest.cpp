// Equality with letter case ignored, under the locales this machine is sure to have.
#include "outline/TextCompare.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

class LocaleScope {
public:
  explicit LocaleScope(const char* name) { ok_ = std::setlocale(LC_ALL, name) != nullptr; }
  ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
  bool Ok() const { return ok_; }

private:
  bool ok_ = false;
};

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

}  // namespace
