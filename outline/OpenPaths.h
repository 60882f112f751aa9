#pragma once
// The open path of every group: the segment it last wrote at each depth below its root, which
// the group's next code is compared with. Each group's path stays where it is kept while other
// groups write, so that selecting a group costs the same whatever its depth.

#include "outline/BlockArray.h"
#include "outline/OutlineText.h"
#include "outline/WorkingMemory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class OpenPaths : public MemoryHolder {
public:
  explicit OpenPaths(WorkingMemory& memory);

  void AddGroup();                             // A new group, with its root alone open.
  void Select(std::uint32_t group) noexcept;   // The group that the calls below are about.
  // The deepest depth open below the root, 0 where the root is alone.
  std::size_t Depth() const noexcept { return place_ == kNone ? 0 : lines_[place_].place.length; }
  // The segment open at a depth from 1 to Depth().
  const WrittenSegment& At(std::size_t depth) const noexcept { return lines_[place_ + depth]; }
  // A segment just written at a depth from 1 to Depth() + 1; the depths below it close.
  void Open(std::size_t depth, const WrittenSegment& segment) {
    if (place_ == kNone || depth > lines_[place_].place.offset) Move(depth);
    lines_[place_ + depth] = segment;
    lines_[place_].place.length = static_cast<std::uint32_t>(depth);
  }

  void Release() noexcept;  // Gives every path back.
  std::size_t MemoryUsage() const noexcept override {
    return lines_.capacity() * sizeof(WrittenSegment) + places_.MemoryUsage();
  }

private:
  static constexpr std::size_t kNone = ~std::size_t{0};

  void Move(std::size_t depth);

  WorkingMemory& memory_;
  // The paths one after another, each from a header at its place: its room in place.offset,
  // its depth in place.length, then a segment for each depth of its room.
  std::vector<WrittenSegment> lines_;
  BlockArray<std::uint32_t> places_;  // of each group in lines_, or none where its root is alone
  std::uint32_t group_ = 0;           // the selected group
  std::size_t place_ = kNone;         // and its place, if it has one
};
