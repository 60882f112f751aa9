#pragma once
// Comparing and copying the few bytes of a segment or a code, a word at a time: such runs are
// mostly shorter than two words, too short for a call of memcmp or memcpy to pay, and a byte
// loop would end on a mispredicted branch at a random place.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pathtree {

// The number of bytes at which a and b begin alike.
inline std::size_t CommonStart(std::string_view a, std::string_view b) noexcept {
  const std::size_t common = std::min(a.size(), b.size());
  auto word = [](const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  };
  // The place of the first byte that differs in two different words.
  auto firstDifference = [](std::uint64_t x, std::uint64_t y) {
    const std::uint64_t diff = x ^ y;
    return static_cast<std::size_t>(std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                                : std::countl_zero(diff)) / 8;
  };
  if (common < 8) {
    std::size_t same = 0;
    while (same < common && a[same] == b[same]) ++same;
    return same;
  }
  std::size_t same = 0;
  for (; same + 8 <= common; same += 8) {
    const std::uint64_t x = word(a.data() + same);
    const std::uint64_t y = word(b.data() + same);
    if (x != y) return same + firstDifference(x, y);
  }
  if (same == common) return same;
  // The last word of the common length overlaps bytes found alike, so its first difference
  // is the first of all.
  const std::size_t last = common - 8;
  const std::uint64_t x = word(a.data() + last);
  const std::uint64_t y = word(b.data() + last);
  return x == y ? common : last + firstDifference(x, y);
}

// Copies n bytes to a place apart from them, in at most two moves where n is two words or less.
inline void CopyShort(char* to, const char* from, std::size_t n) noexcept {
  // The first and the last word of the bytes, for n from one word to two.
  auto twoWords = [&](auto word) {
    decltype(word) head;
    decltype(word) tail;
    std::memcpy(&head, from, sizeof word);
    std::memcpy(&tail, from + n - sizeof word, sizeof word);
    std::memcpy(to, &head, sizeof word);
    std::memcpy(to + n - sizeof word, &tail, sizeof word);
  };
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    twoWords(std::uint64_t{});
  } else if (n >= 4) {
    twoWords(std::uint32_t{});
  } else if (n > 0) {
    // One, two or three bytes: the first, the middle and the last cover them all.
    const char first = from[0];
    const char middle = from[n / 2];
    const char last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  }
}

// Whether a and b hold the same bytes.
inline bool SameBytes(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace pathtree
