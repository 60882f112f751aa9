#pragma once
// The open paths: what each group's next code is compared with.
//
// The open path of every group: the segment it last wrote at each depth below its root, which
// the group's next code is compared with. The selected group's path is at hand with its
// segments' bytes; another group's path is kept, by its places, in one shared list. Selecting a
// group keeps only what the group before it changed, and takes from the new group's path only
// the depths that are asked for, so that it costs what changes, not the depth of either path.

#include <pathtree/detail/BlockArray.h>
#include "outline/OutlineText.h"
#include "outline/WorkingMemory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pathtree {

class OpenPaths : public MemoryHolder {
public:
  // The paths of segments that text holds, charged against memory.
  OpenPaths(OutlineText& text, WorkingMemory& memory);

  void AddGroup();                    // A new group, with its root alone open.
  void Select(std::uint32_t group);   // The group that the calls below are about.
  // The deepest depth open below the selected group's root, 0 where the root is alone.
  std::size_t Depth() const noexcept { return depth_; }
  // The segment open at a depth from 1 to Depth(); it lasts until the next call.
  const WrittenSegment& At(std::size_t depth) {
    if (depth >= open_.size()) Load(depth);
    return open_[depth];
  }
  // A segment just written at a depth from 1 to Depth() + 1; the depths below it close.
  void Open(std::size_t depth, const WrittenSegment& segment) {
    if (depth > open_.size()) Load(depth - 1);
    open_.resize(depth);
    open_.push_back(segment);
    depth_ = depth;
    if (depth < changedFrom_) changedFrom_ = depth;
  }

  void Release() noexcept;  // Gives every path back.
  void Clear();             // Forgets every group, as paths just made, keeping the first block of their places.
  std::size_t MemoryUsage() const noexcept override {
    return open_.capacity() * sizeof(WrittenSegment) + kept_.capacity() * sizeof(TextPlace) + places_.MemoryUsage();
  }

private:
  void Load(std::size_t depth);
  void Keep();

  OutlineText& text_;
  WorkingMemory& memory_;
  // The selected group's path from depth 1 up to where it has been taken from kept_ or
  // written since (entry 0 stands for the root), its depth, and the first depth it changed.
  std::vector<WrittenSegment> open_ = std::vector<WrittenSegment>(1);
  std::size_t depth_ = 0;
  std::size_t changedFrom_ = 1;
  static constexpr std::uint32_t kNoGroup = 0xFFFFFFFF;
  std::uint32_t group_ = kNoGroup;
  // The kept paths one after another, each from a header at its place: its room in offset, its
  // depth in length, then the place of a segment for each depth of its room.
  std::vector<TextPlace> kept_;
  detail::BlockArray<std::uint32_t> places_;  // of each group's path in kept_, or none where none is kept
};

}  // namespace pathtree
