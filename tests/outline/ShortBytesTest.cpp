// The word-at-a-time byte helpers, at every length around their words and every place of the
// first difference.
#include "outline/ShortBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace pathtree {

namespace {

std::string Pattern(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

TEST(CommonStart, FindsTheFirstDifferenceAtEveryPlaceAndLength) {
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string a = Pattern(length);
    EXPECT_EQ(CommonStart(a, a), length);
    for (std::size_t place = 0; place < length; ++place) {
      std::string b = a;
      b[place] = '#';
      EXPECT_EQ(CommonStart(a, b), place) << "length " << length;
      EXPECT_EQ(CommonStart(b, a), place) << "length " << length;
      // A later difference changes nothing.
      if (place + 1 < length) b[length - 1] = '!';
      EXPECT_EQ(CommonStart(a, b), place) << "length " << length;
    }
    // One text the start of the other: they begin alike as far as the shorter goes.
    for (std::size_t shorter = 0; shorter <= length; ++shorter) {
      EXPECT_EQ(CommonStart(a, a.substr(0, shorter)), shorter) << "length " << length;
      EXPECT_EQ(CommonStart(a.substr(0, shorter), a), shorter) << "length " << length;
    }
  }
}

TEST(CopyShort, CopiesExactlyTheBytesAskedFor) {
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string from = Pattern(n);
    std::string to(n + 16, '.');
    CopyShort(to.data() + 8, from.data(), n);
    EXPECT_EQ(to, std::string(8, '.') + from + std::string(8, '.')) << "n " << n;
  }
}

TEST(SameBytes, IsEqualityOfBytes) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      {"", "", true}, {"1", "1", true}, {"12", "1", false}, {"1", "12", false}, {"ab", "aB", false}, {"abc", "abd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameBytes(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace

}  // namespace pathtree
