// The root lookup: which group a code's root segment selects.
#include "outline/RootTable.h"

#include "outline/ShortBytes.h"

namespace pathtree {

RootTable::RootTable(const SegmentMatch& match, OutlineText& text, WorkingMemory& memory)
    : match_(match), text_(text), memory_(memory), hashKey_(detail::NewHashKey()) {}

namespace {

// The bits of a slot that a group takes in a table of size slots: as every group's number is
// less than the size, which is a power of two, the bits above it hold a tag of its root's hash.
unsigned GroupBits(std::size_t size) {
  unsigned bits = 0;
  while ((std::size_t{1} << bits) < size) ++bits;
  return bits;
}

// The slot of a group under the hash of its root: the group's number, and above it the top bits
// of the hash, which the low bits that place it in the table do not foretell; a slot whose tag
// differs holds another root, which is then not read.
std::uint32_t SlotEntry(std::uint32_t group, std::uint64_t hash, unsigned groupBits) {
  const std::uint64_t tag = groupBits >= 32 ? 0 : hash >> (32 + groupBits);
  return static_cast<std::uint32_t>(tag << groupBits | (group + 1));
}

}  // namespace

// The slot that holds the group whose root is the same as root, or the free slot where it would
// go, and the entry of a group with that root there.
RootTable::Slot RootTable::SlotOf(std::string_view root) {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t hash = detail::KeyedHash(hashKey_, 0, match_.Key(root, key_));
  const std::uint32_t tagOnly = SlotEntry(0, hash, groupBits_) & ~groupMask_;
  std::size_t slot = hash & mask;
  for (;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = slots_[slot];
    if (entry == 0) break;
    if ((entry & ~groupMask_) == tagOnly && match_.Equal(text_.TextAt(roots_[(entry & groupMask_) - 1]), root)) break;
  }
  return {slot, tagOnly};
}

RootTable::Found RootTable::FindOrMake(std::string_view root) {
  // Neighbouring codes mostly share their root; the same bytes are surely the same group.
  if (lastGroup_ != kNone && SameBytes(root, lastRoot_)) return {lastGroup_, false};
  if (4 * (roots_.Size() + 1) > 3 * slots_.size()) GrowSlots();
  const Slot slot = SlotOf(root);
  Found found{(slots_[slot.at] & groupMask_) - 1, false};
  if (slots_[slot.at] == 0) {
    memory_.Charge(sizeof(TextPlace));
    found = {Count(), true};
    roots_.PushBack({static_cast<std::uint32_t>(text_.Size()), static_cast<std::uint32_t>(root.size())});
    slots_[slot.at] = slot.tag | (found.group + 1);
  }
  lastRoot_.assign(root);
  lastGroup_ = found.group;
  return found;
}

std::uint32_t RootTable::Find(std::string_view root) {
  if (slots_.empty()) return kNone;
  const std::uint32_t entry = slots_[SlotOf(root).at];
  return entry == 0 ? kNone : (entry & groupMask_) - 1;
}

// Doubles the table, which keeps at least a quarter of its slots free.
void RootTable::GrowSlots() {
  const std::size_t size = slots_.empty() ? 16 : 2 * slots_.size();
  memory_.Charge(size * sizeof(std::uint32_t));
  std::vector<std::uint32_t> slots(size, 0);
  const unsigned groupBits = GroupBits(size);
  for (std::uint32_t group = 0; group < Count(); ++group) {
    const std::uint64_t hash = detail::KeyedHash(hashKey_, 0, match_.Key(text_.TextAt(roots_[group]), key_));
    std::size_t slot = hash & (size - 1);
    while (slots[slot] != 0) slot = (slot + 1) & (size - 1);
    slots[slot] = SlotEntry(group, hash, groupBits);
  }
  slots_.swap(slots);
  groupBits_ = groupBits;
  groupMask_ = groupBits >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << groupBits) - 1;
}

void RootTable::ReleaseLookup() noexcept { std::vector<std::uint32_t>().swap(slots_); }

void RootTable::Clear() noexcept {
  ReleaseLookup();
  roots_.Empty();
  lastRoot_.clear();
  lastGroup_ = kNone;
}

}  // namespace pathtree
