// The children written under each node of a group, by parent and folded text.
#include "outline/WrittenChildren.h"

#include <algorithm>
#include <functional>
#include <new>

namespace pathtree {

WrittenChildren::WrittenChildren(const CaseFolder& folder, OutlineText& text, WorkingMemory& memory)
    : folder_(folder), text_(text), memory_(memory) {}

std::uint32_t WrittenChildren::HashOf(std::uint32_t parent, std::string_view segment) {
  folder_.Fold(segment, key_);
  const std::size_t hash = std::hash<std::string_view>()(key_) ^ (std::size_t{parent} * 0x9e3779b97f4a7c15u);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::uint32_t WrittenChildren::Note(std::uint32_t parent, std::string_view segment, TextPlace place) {
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::uint32_t hash = HashOf(parent, segment);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].parent != kFree) at = (at + 1) & mask;
  slots_[at] = Slot{parent, hash, place};
  ++used_;
  if (next_ == kFree) throw std::bad_alloc();
  return next_++;
}

bool WrittenChildren::Has(std::uint32_t parent, std::string_view segment) {
  if (used_ == 0) return false;
  const std::uint32_t hash = HashOf(parent, segment);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask; slots_[at].parent != kFree; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && slot.parent == parent && folder_.Equal(text_.TextAt(slot.place), segment)) return true;
  }
  return false;
}

// Doubles the table, which keeps at least half its slots free.
void WrittenChildren::Grow() {
  const std::size_t size = slots_.empty() ? 64 : 2 * slots_.size();
  memory_.Charge(size * sizeof(Slot));
  std::vector<Slot> slots(size, Slot{kFree, 0, {}});
  for (const Slot& slot : slots_) {
    if (slot.parent == kFree) continue;
    std::size_t at = slot.hash & (size - 1);
    while (slots[at].parent != kFree) at = (at + 1) & (size - 1);
    slots[at] = slot;
  }
  slots_.swap(slots);
}

void WrittenChildren::Clear() noexcept {
  std::fill(slots_.begin(), slots_.end(), Slot{kFree, 0, {}});
  used_ = 0;
}

void WrittenChildren::Release() noexcept {
  std::vector<Slot>().swap(slots_);
  used_ = 0;
}

}  // namespace pathtree
