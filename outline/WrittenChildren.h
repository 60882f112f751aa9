#pragma once
// The children written so far under the nodes of one group, found by their parent and their
// text with letter case ignored: what tells a merged build that a code goes back to a branch
// it has left.

#include <pathtree/TextCompare.h>
#include "outline/OutlineText.h"
#include "outline/WorkingMemory.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

class WrittenChildren : public MemoryHolder {
public:
  // Children compared by folder and read from text, charged against memory.
  WrittenChildren(const CaseFolder& folder, OutlineText& text, WorkingMemory& memory);

  // Notes a line just written as a child of the node numbered parent; the line's own number is
  // what Note gives, to be given as the parent of its children.
  std::uint32_t Note(std::uint32_t parent, std::string_view segment, TextPlace place);
  // Whether parent has a child whose text equals segment with letter case ignored.
  bool Has(std::uint32_t parent, std::string_view segment);
  // A new node with no parent, such as a group's root: its number.
  std::uint32_t NewNode() noexcept { return next_++; }

  void Clear() noexcept;    // Forgets every child, keeping the memory taken.
  void Release() noexcept;  // Forgets every child and gives the memory back.
  std::size_t MemoryUsage() const noexcept override { return slots_.capacity() * sizeof(Slot) + key_.capacity(); }

private:
  struct Slot {
    std::uint32_t parent;
    std::uint32_t hash;
    TextPlace place;
  };
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;

  std::uint32_t HashOf(std::uint32_t parent, std::string_view segment);
  void Grow();

  const CaseFolder& folder_;
  OutlineText& text_;
  WorkingMemory& memory_;
  std::vector<Slot> slots_;  // open addressing; parent kFree where free
  std::size_t used_ = 0;
  std::uint32_t next_ = 0;   // the number of the next node
  std::string key_;          // a folded segment, while it is hashed
};

}  // namespace pathtree
