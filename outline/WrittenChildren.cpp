// The children written under the nodes of a group's open path, by their keys.
#include "outline/WrittenChildren.h"

namespace pathtree {

namespace {

// The high bit survives the OR if any byte has it; an empty text counts as ASCII.
bool IsAscii(std::string_view text) {
  unsigned char bits = 0;
  for (const char c : text) bits |= static_cast<unsigned char>(c);
  return bits < 0x80;
}

}  // namespace

WrittenChildren::WrittenChildren(const SegmentMatch& match, OutlineText& text)
    : match_(match), text_(text), hashKey_(detail::NewHashKey()) {}

std::uint32_t WrittenChildren::HashOf(std::string_view segment) {
  const std::uint64_t hash = detail::KeyedHash(hashKey_, 0, match_.Key(segment, key_));
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

void WrittenChildren::Note(std::size_t depth, std::string_view segment, WrittenSegment written) {
  if (levels_.size() < depth + 2) levels_.resize(depth + 2);
  levels_[depth + 1].Clear();
  Children& children = levels_[depth];
  if (children.inOrder && !children.places.empty() && !children.askedAfter)
    children.inOrder = match_.Before(text_.TextOf(children.places.back().segment), segment);
  children.askedAfter = false;
  children.places.push_back({written, IsAscii(segment)});
  // A lookup made keeps up with its children; till then none is hashed.
  if (children.slots.empty()) return;
  children.hashes.push_back(HashOf(segment));
  if (2 * children.places.size() > children.slots.size()) return GrowSlots(children);
  Place(children, static_cast<std::uint32_t>(children.places.size() - 1));
}

bool WrittenChildren::Has(std::size_t depth, std::string_view segment) {
  if (depth >= levels_.size()) return false;
  Children& children = levels_[depth];
  if (children.places.empty()) return false;
  children.askedAfter = children.inOrder && match_.Before(text_.TextOf(children.places.back().segment), segment);
  if (children.askedAfter) return false;
  if (children.places.size() < kLookedUpFrom) return Looked(children, segment);
  return Hashed(children, segment);
}

// Whether a child is the same as segment, each looked at in turn.
bool WrittenChildren::Looked(Children& children, std::string_view segment) {
  const bool ascii = IsAscii(segment);
  for (const Child& child : children.places) {
    if (ascii && child.ascii && child.segment.place.length != segment.size()) continue;
    if (match_.Equal(text_.TextOf(child.segment), segment)) return true;
  }
  return false;
}

// Whether a child is the same as segment, found by its hash; the children are hashed first
// where no lookup has been made yet.
bool WrittenChildren::Hashed(Children& children, std::string_view segment) {
  if (children.slots.empty()) {
    for (const Child& child : children.places) children.hashes.push_back(HashOf(text_.TextOf(child.segment)));
    GrowSlots(children);
  }
  const std::uint32_t hash = HashOf(segment);
  const std::size_t mask = children.slots.size() - 1;
  for (std::size_t at = hash & mask; children.slots[at] != 0; at = (at + 1) & mask) {
    const std::uint32_t child = children.slots[at] - 1;
    if (children.hashes[child] == hash && match_.Equal(text_.TextOf(children.places[child].segment), segment)) return true;
  }
  return false;
}

void WrittenChildren::Place(Children& children, std::uint32_t child) {
  const std::size_t mask = children.slots.size() - 1;
  std::size_t at = children.hashes[child] & mask;
  while (children.slots[at] != 0) at = (at + 1) & mask;
  children.slots[at] = child + 1;
}

// Four slots for each child, so that at least half stay free until the next growth.
void WrittenChildren::GrowSlots(Children& children) {
  // The size stays a power of two, so that size - 1 serves as the probe mask.
  std::size_t size = 64;
  while (size < 4 * children.places.size()) size *= 2;
  children.slots.assign(size, 0);
  for (std::uint32_t child = 0; child < children.places.size(); ++child) Place(children, child);
}

// Levels and their capacity are kept for the next group.
void WrittenChildren::Clear() noexcept {
  for (Children& children : levels_) children.Clear();
}

// Swapping with an empty vector frees the storage, which clear() would keep.
void WrittenChildren::Release() noexcept { std::vector<Children>().swap(levels_); }

std::size_t WrittenChildren::MemoryUsage() const noexcept {
  // Counts capacity, not size, since cleared vectors still hold their memory.
  std::size_t bytes = levels_.capacity() * sizeof(Children) + key_.capacity();
  for (const Children& children : levels_)
    bytes += children.places.capacity() * sizeof(Child) +
             (children.hashes.capacity() + children.slots.capacity()) * sizeof(std::uint32_t);
  return bytes;
}

}  // namespace pathtree
