// The open paths: what the next code of each group is compared with.
#include "outline/OpenPaths.h"

#include <algorithm>

namespace pathtree {

namespace {

constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;

}  // namespace

OpenPaths::OpenPaths(OutlineText& text, WorkingMemory& memory) : text_(text), memory_(memory) {}

void OpenPaths::AddGroup() {
  memory_.Charge(sizeof(std::uint32_t));
  places_.PushBack(kNoPlace);
}

void OpenPaths::Select(std::uint32_t group) {
  if (group == group_) return;
  if (group_ != kNoGroup) Keep();
  group_ = group;
  const std::uint32_t place = places_[group];
  depth_ = place == kNoPlace ? 0 : kept_[place].length;
  changedFrom_ = depth_ + 1;
  open_.assign(1, WrittenSegment{});
}

// Takes the selected group's kept path up to depth.
void OpenPaths::Load(std::size_t depth) {
  const std::uint32_t place = places_[group_];
  for (std::size_t next = open_.size(); next <= depth; ++next) open_.push_back(text_.SegmentAt(kept_[place + next]));
}

// Keeps what the selected group's path changed since it was selected. A place is reused while
// the path fits; a new one has room for twice the old, so the list stays within twice what the
// paths need.
void OpenPaths::Keep() {
  if (changedFrom_ > depth_) return;
  std::uint32_t place = places_[group_];
  if (place == kNoPlace || kept_[place].offset < depth_) {
    const std::size_t room = std::max(depth_, place == kNoPlace ? depth_ : 2 * std::size_t{kept_[place].offset});
    memory_.Charge((kept_.size() + room + 1) * sizeof(TextPlace));  // the list may move while it grows
    const auto moved = static_cast<std::uint32_t>(kept_.size());
    kept_.resize(kept_.size() + room + 1);
    // What did not change stands only at the old place.
    if (place != kNoPlace) std::copy_n(&kept_[place + 1], changedFrom_ - 1, &kept_[moved + 1]);
    kept_[moved].offset = static_cast<std::uint32_t>(room);
    place = moved;
    places_[group_] = place;
  }
  kept_[place].length = static_cast<std::uint32_t>(depth_);
  for (std::size_t depth = changedFrom_; depth <= depth_; ++depth) kept_[place + depth] = open_[depth].place;
}

void OpenPaths::Clear() {
  std::vector<TextPlace>().swap(kept_);
  places_.Empty();
  open_.assign(1, WrittenSegment{});
  depth_ = 0;
  changedFrom_ = 1;
  group_ = kNoGroup;
}

void OpenPaths::Release() noexcept {
  std::vector<WrittenSegment>().swap(open_);
  std::vector<TextPlace>().swap(kept_);
  places_.Clear();
}

}  // namespace pathtree
