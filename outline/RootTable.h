#pragma once
// The root table: each group's root, and which group a root selects, as the reading compares
// segments.
//
// The groups' roots in the order in which they first occur, and the lookup of a root as the
// reading compares segments (SegmentMatch): open addressing on the root's key, hashed under a
// key of the table's own (KeyedHash), the roots' bytes read where the outline text holds them.
// Each slot keeps some bits of its root's hash, so that a look-up passes the other roots of its
// run of slots without reading where they stand and their bytes, two reads from far apart each.

#include <pathtree/detail/BlockArray.h>
#include "outline/KeyedHash.h"
#include "outline/OutlineText.h"
#include "outline/SegmentMatch.h"
#include "outline/WorkingMemory.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

class RootTable : public MemoryHolder {
public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;  // no group

  // Roots compared by match and read from text, charged against memory.
  RootTable(const SegmentMatch& match, OutlineText& text, WorkingMemory& memory);

  // A group, and whether the lookup made it.
  struct Found {
    std::uint32_t group;
    bool made;
  };
  // The group whose root is the same as root; where there is none, a new one,
  // last in order, whose root line is to be written at the end of the text next.
  Found FindOrMake(std::string_view root);
  // The group whose root is the same as root, or kNone. root must not be a
  // text that the outline text gave from its copy of a place.
  std::uint32_t Find(std::string_view root);

  std::uint32_t Count() const noexcept { return static_cast<std::uint32_t>(roots_.Size()); }  // Groups made.
  TextPlace RootOf(std::uint32_t group) const noexcept { return roots_[group]; }          // Where its root stands.

  void ReleaseLookup() noexcept;  // Gives the lookup's memory back; only RootOf is left.
  // Gives every group back, keeping the first block of their roots, and forgets the root last
  // looked up.
  void Clear() noexcept;
  std::size_t MemoryUsage() const noexcept override {
    return roots_.MemoryUsage() + slots_.capacity() * sizeof(std::uint32_t) + key_.capacity() + lastRoot_.capacity();
  }

private:
  // A slot, and the tag that an entry there of root's group holds above the group.
  struct Slot {
    std::size_t at;
    std::uint32_t tag;
  };
  Slot SlotOf(std::string_view root);
  void GrowSlots();

  const SegmentMatch& match_;
  OutlineText& text_;
  WorkingMemory& memory_;
  detail::BlockArray<TextPlace> roots_;       // in the order in which they first occur
  std::vector<std::uint32_t> slots_;  // group + 1 under a tag of its root's hash, or 0 where free
  unsigned groupBits_ = 0;            // the low bits of a slot that hold group + 1
  std::uint32_t groupMask_ = 0;
  std::string key_;                   // a root's key, while it is looked up
  std::string lastRoot_;              // the root last looked up, whose group is lastGroup_
  std::uint32_t lastGroup_ = kNone;
  detail::HashKey hashKey_;
};

}  // namespace pathtree
