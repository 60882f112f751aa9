#pragma once
// The children written so far under each node of a group's open path, found by their text as
// the reading compares segments (SegmentMatch): what tells a merged build that a code goes back to a branch it has left.
// Only the open nodes' children are kept, so it holds a few lines for each depth. While a
// node's children have come in their order (SegmentMatch::Before), as in a sorted list, a
// segment after the last is none of them, told by one comparison; else they are looked
// through one by one, and, from kLookedUpFrom of them on, by a hash of their key under a key
// of its own (KeyedHash), hashed only once a segment needs it.

#include "outline/KeyedHash.h"
#include "outline/OutlineText.h"
#include "outline/SegmentMatch.h"
#include "outline/WorkingMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

class WrittenChildren : public MemoryHolder {
public:
  // Children compared by match and read from text.
  WrittenChildren(const SegmentMatch& match, OutlineText& text);

  // Notes a line just written at a depth from 1 on: a child of the open node above it, and a
  // node that has no children yet. Where that open node has children, segment is the one Has
  // was asked for last at that depth, and did not find.
  void Note(std::size_t depth, std::string_view segment, WrittenSegment written);
  // Whether the open node above depth has a child whose text is the same as segment.
  bool Has(std::size_t depth, std::string_view segment);

  // Calls visit(text) for each child of the open node above depth, in the order written.
  template <class Visit>
  void ForEachChild(std::size_t depth, Visit&& visit) {
    if (depth >= levels_.size()) return;
    for (const Child& child : levels_[depth].places) visit(text_.TextOf(child.segment));
  }

  void Clear() noexcept;    // A new group: its root alone, with no children.
  void Release() noexcept;  // Forgets every child and gives the memory back.
  std::size_t MemoryUsage() const noexcept override;

private:
  static constexpr std::size_t kLookedUpFrom = 16;
  // The children of one open node: their places, whether each came before the next, and once
  // a lookup needed them (from kLookedUpFrom children on) the hashes of them all and the lookup
  // of their numbers (each number + 1, 0 where free).
  // A child's text, and whether it is ASCII alone: two such texts of different lengths are never
  // the same, as each of their characters is one byte and folds to one.
  struct Child {
    WrittenSegment segment;
    bool ascii;
  };
  struct Children {
    std::vector<Child> places;
    std::vector<std::uint32_t> hashes;
    std::vector<std::uint32_t> slots;
    bool inOrder = true;
    // Whether the segment asked for last came after them all, in order, and has not been
    // noted yet: the child that Note adds next, as the builder notes only what it asked for.
    bool askedAfter = false;
    void Clear() noexcept {
      places.clear();
      hashes.clear();
      slots.clear();
      inOrder = true;
      askedAfter = false;
    }
  };

  std::uint32_t HashOf(std::string_view segment);
  bool Looked(Children& children, std::string_view segment);
  bool Hashed(Children& children, std::string_view segment);
  void Place(Children& children, std::uint32_t child);
  void GrowSlots(Children& children);

  const SegmentMatch& match_;
  OutlineText& text_;
  std::vector<Children> levels_;  // by depth: the children of the open node above it
  std::string key_;               // a segment's key, while it is hashed
  detail::HashKey hashKey_;
};

}  // namespace pathtree
