// The open paths: what the next code of each group is compared with.
#include "outline/OpenPaths.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;

}  // namespace

OpenPaths::OpenPaths(WorkingMemory& memory) : memory_(memory) {}

void OpenPaths::AddGroup() {
  memory_.Charge(sizeof(std::uint32_t));
  places_.PushBack(kNoPlace);
}

void OpenPaths::Select(std::uint32_t group) noexcept {
  group_ = group;
  const std::uint32_t place = places_[group];
  place_ = place == kNoPlace ? kNone : place;
}

// Gives the selected group's path a new place at the end with room for depth, and twice its old
// room at least, so that the list stays within twice what the paths need.
void OpenPaths::Move(std::size_t depth) {
  const std::size_t oldRoom = place_ == kNone ? 0 : lines_[place_].place.offset;
  const std::size_t room = std::max(depth, 2 * oldRoom);
  memory_.Charge((lines_.size() + room + 1) * sizeof(WrittenSegment));  // the list may move while it grows
  const std::size_t place = lines_.size();
  lines_.resize(place + room + 1);
  const std::size_t open = place_ == kNone ? 0 : lines_[place_].place.length;
  if (place_ != kNone) std::copy_n(lines_.begin() + static_cast<std::ptrdiff_t>(place_) + 1, open, lines_.begin() + static_cast<std::ptrdiff_t>(place) + 1);
  lines_[place] = {nullptr, {static_cast<std::uint32_t>(room), static_cast<std::uint32_t>(open)}};
  place_ = place;
  places_[group_] = static_cast<std::uint32_t>(place);
}

void OpenPaths::Release() noexcept {
  std::vector<WrittenSegment>().swap(lines_);
  places_.Clear();
  place_ = kNone;
}
