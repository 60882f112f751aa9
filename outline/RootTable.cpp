// The root lookup: which group a code's root segment selects.
#include "outline/RootTable.h"

#include "outline/ShortBytes.h"

namespace pathtree {

RootTable::RootTable(const SegmentMatch& match, OutlineText& text, WorkingMemory& memory)
    : match_(match), text_(text), memory_(memory), hashKey_(detail::NewHashKey()) {}

// The slot that holds the group whose root is the same as root, or the free slot where it would
// go.
std::size_t RootTable::SlotOf(std::string_view root) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = detail::KeyedHash(hashKey_, 0, match_.Key(root, key_)) & mask;
  while (slots_[slot] != 0 && !match_.Equal(text_.TextAt(roots_[slots_[slot] - 1]), root)) slot = (slot + 1) & mask;
  return slot;
}

RootTable::Found RootTable::FindOrMake(std::string_view root) {
  // Neighbouring codes mostly share their root; the same bytes are surely the same group.
  if (lastGroup_ != kNone && SameBytes(root, lastRoot_)) return {lastGroup_, false};
  if (4 * (roots_.Size() + 1) > 3 * slots_.size()) GrowSlots();
  const std::size_t slot = SlotOf(root);
  Found found{slots_[slot] - 1, false};
  if (slots_[slot] == 0) {
    memory_.Charge(sizeof(TextPlace));
    found = {Count(), true};
    roots_.PushBack({static_cast<std::uint32_t>(text_.Size()), static_cast<std::uint32_t>(root.size())});
    slots_[slot] = found.group + 1;
  }
  lastRoot_.assign(root);
  lastGroup_ = found.group;
  return found;
}

std::uint32_t RootTable::Find(std::string_view root) {
  if (slots_.empty()) return kNone;
  const std::uint32_t entry = slots_[SlotOf(root)];
  return entry == 0 ? kNone : entry - 1;
}

// Doubles the table, which keeps at least a quarter of its slots free.
void RootTable::GrowSlots() {
  const std::size_t size = slots_.empty() ? 16 : 2 * slots_.size();
  memory_.Charge(size * sizeof(std::uint32_t));
  std::vector<std::uint32_t> slots(size, 0);
  for (std::uint32_t group = 0; group < Count(); ++group) {
    std::size_t slot = detail::KeyedHash(hashKey_, 0, match_.Key(text_.TextAt(roots_[group]), key_)) & (size - 1);
    while (slots[slot] != 0) slot = (slot + 1) & (size - 1);
    slots[slot] = group + 1;
  }
  slots_.swap(slots);
}

void RootTable::ReleaseLookup() noexcept { std::vector<std::uint32_t>().swap(slots_); }

void RootTable::Clear() noexcept {
  ReleaseLookup();
  roots_.Empty();
  lastRoot_.clear();
  lastGroup_ = kNone;
}

}  // namespace pathtree
