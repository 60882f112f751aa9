#pragma once
// The roots a --sorted reading has written, by their folded keys, so that a root that comes back
// after another is refused: exactly, and in memory that a sorted list keeps small.
//
// Keys that come in increasing byte order, as the roots of a list sorted with its letter case
// folded do, are kept front-coded: one run of blocks of kBlockKeys keys, each block's first key
// whole and every other key as the length it shares with the key before and the bytes after
// that, looked up by a binary search over the blocks' first keys. A key that comes out of that
// order goes to a keyed hash set (KeyedStringSet). So 4 million roots of ten bytes, sorted,
// take about 2 bytes each; a list in no order costs what a hash set of its roots costs.

#include "outline/KeyedHash.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree::converter {

class WrittenRoots {
public:
  // Whether a root of this folded key was noted.
  bool Contains(std::string_view key) const;
  // Whether every key noted comes before key in byte order.
  bool AllBefore(std::string_view key) const noexcept { return runKeys_ == 0 || last_ < key; }
  // Notes a root's folded key; gives false, noting nothing, where it was noted already.
  bool Insert(std::string_view key);
  // Notes every key of later, as Insert does, in the order later noted them.
  void Merge(const WrittenRoots& later);
  // Heap bytes held, which the reading charges against its budget.
  std::size_t MemoryUsage() const noexcept;

private:
  static constexpr std::size_t kBlockKeys = 32;

  bool InRun(std::string_view key) const;
  void Append(std::string_view key);
  std::string_view BlockBytes(std::size_t block) const;
  template <class Visit>
  void ForEachInRun(Visit&& visit) const;

  std::deque<char> run_;              // the front-coded keys, block after block, in pieces that never move
  std::vector<std::uint64_t> heads_;  // where each block begins in run_
  std::size_t runKeys_ = 0;
  std::string last_;                  // the run's last key, whole
  detail::KeyedStringSet outOfOrder_;
  std::size_t outOfOrderBytes_ = 0;
  mutable std::string scratch_;       // the block being read, copied out of run_
};

}  // namespace pathtree::converter
