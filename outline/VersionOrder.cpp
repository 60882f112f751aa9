// Version order as GNU documents it for sort -V and ls -v.
#include "outline/VersionOrder.h"

namespace pathtree::detail {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A byte's weight among the bytes that are not digits: a tilde before the end of the run (0),
// letters in ASCII order, every other byte after them.
int Weight(char c) {
  if (c == '~') return -1;
  if (IsLetter(c)) return static_cast<unsigned char>(c);
  return static_cast<unsigned char>(c) + 256;
}

int CompareRunsOfOthers(std::string_view& a, std::string_view& b) {
  while ((!a.empty() && !IsDigit(a[0])) || (!b.empty() && !IsDigit(b[0]))) {
    const int x = a.empty() || IsDigit(a[0]) ? 0 : Weight(a[0]);
    const int y = b.empty() || IsDigit(b[0]) ? 0 : Weight(b[0]);
    if (x != y) return x - y;
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  return 0;
}

// Two runs of digits as numbers: without leading zeros, the longer is the larger; an empty run
// counts as zero.
int CompareRunsOfDigits(std::string_view& a, std::string_view& b) {
  while (!a.empty() && a[0] == '0') a.remove_prefix(1);
  while (!b.empty() && b[0] == '0') b.remove_prefix(1);
  std::size_t x = 0;
  std::size_t y = 0;
  while (x < a.size() && IsDigit(a[x])) ++x;
  while (y < b.size() && IsDigit(b[y])) ++y;
  if (x != y) return x < y ? -1 : 1;
  const int digits = a.substr(0, x).compare(b.substr(0, y));
  a.remove_prefix(x);
  b.remove_prefix(y);
  return digits;
}

// The version comparison proper: a run of other bytes, then a run of digits, in turn.
int CompareParts(std::string_view a, std::string_view b) {
  while (!a.empty() || !b.empty()) {
    if (const int others = CompareRunsOfOthers(a, b)) return others;
    if (const int digits = CompareRunsOfDigits(a, b)) return digits;
  }
  return 0;
}

// Where a name's suffix begins: the earliest place after the first byte from which the name to
// its end is one or more of a dot, a letter or tilde, then letters, digits and tildes; its size
// where it has none.
std::size_t SuffixStart(std::string_view name) {
  std::size_t start = name.size();
  bool inSuffix = false;
  for (std::size_t at = 0; at < name.size(); ++at) {
    const char c = name[at];
    if (c == '.' && at > 0 && at + 1 < name.size() && (IsLetter(name[at + 1]) || name[at + 1] == '~')) {
      if (!inSuffix) start = at;
      inSuffix = true;
      ++at;
    } else if (!(inSuffix && (IsLetter(c) || IsDigit(c) || c == '~'))) {
      inSuffix = false;
      start = name.size();
    }
  }
  return start;
}

// The rank of the names that come before all others: "", ".", "..", then hidden names.
int Rank(std::string_view name) {
  if (name.empty()) return 0;
  if (name == ".") return 1;
  if (name == "..") return 2;
  return name[0] == '.' ? 3 : 4;
}

}  // namespace

VersionKey VersionKeyOf(std::string_view name) { return {Rank(name), SuffixStart(name)}; }

int CompareVersions(std::string_view a, const VersionKey& keyA, std::string_view b, const VersionKey& keyB) {
  if (keyA.rank != keyB.rank || keyA.rank < 3) return keyA.rank - keyB.rank;
  if (const int stems = CompareParts(a.substr(0, keyA.stemSize), b.substr(0, keyB.stemSize))) return stems;
  return CompareParts(a, b);
}

int CompareVersions(std::string_view a, std::string_view b) {
  return CompareVersions(a, VersionKeyOf(a), b, VersionKeyOf(b));
}

}  // namespace pathtree::detail
