// Adding one code to a list's tree: a node per segment prefix, found by its parent and its
// segment's key in the tables, and the window's rule where branches are not merged.
#include "outline/ListTreeState.h"

#include <pathtree/Errors.h>
#include "outline/KeyedHash.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

namespace pathtree {

ListTree::State::State(BuildOptions options, std::size_t memoryBudget)
    : options_(std::move(options)), memoryBudget_(std::min(memoryBudget, kConversionMemoryBudget)),
      hashKey_(detail::NewHashKey()) {
  static_assert(kTopHash == detail::kTopPathHash);
  // Where every ASCII character folds to one ASCII byte, an ASCII text's key is those bytes.
  std::string key;
  for (int c = 0; c < 0x80; ++c) {
    folder_.Fold(std::string(1, static_cast<char>(c)), key);
    if (key.size() != 1 || static_cast<unsigned char>(key[0]) >= 0x80) asciiKeys_ = false;
    else asciiKey_[static_cast<std::size_t>(c)] = key[0];
  }
}

std::uint64_t ListTree::State::SlotsProbed() const noexcept {
  std::uint64_t probed = 0;
  for (const Table& table : tables_) probed += table.probed;
  return probed;
}

void ListTree::State::Clear() noexcept {
  count_ = 0;
  texts_.Clear();
  labels_.clear();
  for (Table& table : tables_) table.Empty();
  lastPath_.clear();
  held_.clear();
  openPaths_.clear();
  lastRootPath_ = nullptr;
  openPathBytes_ = 0;
}

void ListTree::State::Split(std::string_view code, SegmentList& segments) const {
  if (options_.separator.empty()) SplitPathCode(code, segments, codePage_);
  else SplitAtSeparator(code, options_.separator, segments, codePage_);
}

void ListTree::State::Add(std::string_view code, std::uint64_t origin, std::optional<std::string_view> label) {
  Split(code, segments_);
  AddSegments(segments_, origin, label);
}

void ListTree::State::AddSegments(const SegmentList& segments, std::uint64_t origin, std::optional<std::string_view> label) {
  if (segments.Empty()) return;
  if (options_.Merges()) {
    views_.clear();
    hashes_.clear();
    // Paths that spell, byte for byte, those of the code before are its nodes' paths.
    bool same = true;
    for (std::size_t depth = 0; depth < segments.Count(); ++depth) {
      views_.push_back(segments[depth]);
      same = same && depth < lastPath_.size() && Text(lastPath_[depth]) == segments[depth];
      hashes_.push_back(same ? At(lastPath_[depth]).hash : HashAfter(depth == 0 ? kTopHash : hashes_.back(), segments[depth], folded_));
    }
    return AddMerged(views_.data(), views_.size(), hashes_.data(), origin, label);
  }
  // Unmerged, the roots merge, and below them a segment is shared when all above it were and
  // the root's codes last wrote the same text at its depth; else it, and every segment after
  // it, is written anew.
  // A code whose root the code before spells byte for byte takes that root's open path without
  // a look-up: a root's path never loses its root, and the map's entries never move.
  if (lastRootPath_ == nullptr || Text(lastRootPath_->front()) != segments[0]) {
    const std::uint32_t root = ChildOf(kNone, segments[0], HashAfter(kTopHash, segments[0], folded_), origin);
    if (!openPaths_.contains(root)) Charge(kOpenPathBytes);
    std::vector<std::uint32_t>& rootPath = openPaths_[root];
    if (rootPath.empty()) {
      rootPath.push_back(root);
      openPathBytes_ += kOpenPathBytes + rootPath.capacity() * sizeof(std::uint32_t);
    }
    lastRootPath_ = &rootPath;
  }
  std::vector<std::uint32_t>& path = *lastRootPath_;
  std::size_t depth = 1;
  while (depth < segments.Count() && depth < path.size() && Same(Text(path[depth]), segments[depth])) ++depth;
  if (depth < segments.Count()) path.resize(depth);
  const std::size_t capacity = path.capacity();
  for (; depth < segments.Count(); ++depth) path.push_back(Make(path.back(), segments[depth], origin));
  openPathBytes_ += (path.capacity() - capacity) * sizeof(std::uint32_t);
  SetLabel(path[segments.Count() - 1], label, origin);
}

void ListTree::State::AddMerged(const std::string_view* segments, std::size_t count,
                                const std::uint32_t* hashes, std::uint64_t origin,
                                std::optional<std::string_view> label) {
  // Segments that spell, byte for byte, those of the code before stand for the same nodes,
  // which a sorted list finds without a look-up.
  // The path stays open below a shorter code, so that the same branch goes on after it.
  std::size_t depth = 0;
  while (depth < count && depth < lastPath_.size() && Text(lastPath_[depth]) == segments[depth]) ++depth;
  for (; depth < count; ++depth) {
    const std::uint32_t before = count_;
    const std::uint32_t node = ChildOf(depth == 0 ? kNone : lastPath_[depth - 1], segments[depth], hashes[depth], origin);
    const bool open = depth < lastPath_.size() && lastPath_[depth] == node;
    if (open) continue;
    if (options_.branchesTogether) LeaveFor(depth, node, count_ != before, segments[depth], origin);
    lastPath_.resize(depth);
    lastPath_.push_back(node);
  }
  SetLabel(lastPath_[count - 1], label, origin);
}

void ListTree::State::LeaveFor(std::size_t depth, std::uint32_t node, bool made, std::string_view segment, std::uint64_t origin) {
  if (held_.size() <= depth) held_.resize(depth + 1);
  std::vector<std::uint32_t>& held = held_[depth];
  if (!made && std::find(held.begin(), held.end(), node) == held.end()) throw EBranchComesBack(segment, origin);
  // The node left is held where nothing below it was opened.
  if (depth + 1 == lastPath_.size()) held.push_back(lastPath_[depth]);
  std::erase_if(held, [&](std::uint32_t sibling) {
    return sibling == node || !CanComeBackAfter(Text(sibling), Text(node), options_, folder_);
  });
  held_.resize(depth + 1);
}

std::uint32_t ListTree::State::HashAfter(std::uint32_t above, std::string_view segment, std::string& folded) const {
  if (options_.caseSensitive) return detail::PathHash(hashKey_, above, segment);
  // A short ASCII segment's key is its bytes lowered one by one, as the folder would.
  if (asciiKeys_ && segment.size() <= kShortKey) {
    char key[kShortKey];
    unsigned char high = 0;
    for (std::size_t i = 0; i < segment.size(); ++i) {
      const auto byte = static_cast<unsigned char>(segment[i]);
      high |= byte;
      key[i] = asciiKey_[byte & 0x7f];
    }
    if (high < 0x80) return detail::PathHash(hashKey_, above, {key, segment.size()});
  }
  folder_.Fold(segment, folded);
  return detail::PathHash(hashKey_, above, folded);
}

std::uint32_t ListTree::State::ChildOf(std::uint32_t parent, std::string_view segment,
                                       std::uint32_t hash, std::uint64_t origin) {
  Table& table = tables_[TableOf(hash)];
  ReserveIn(table, 1);
  const std::size_t mask = table.slots.size() - 1;
  std::size_t at = hash & mask;
  for (; ++table.probed, table.slots[at].node != kNone; at = (at + 1) & mask) {
    const Slot slot = table.slots[at];
    if (slot.hash == hash && At(slot.node).parent == parent && Same(Text(slot.node), segment)) return slot.node;
  }
  const std::uint32_t node = Make(parent, segment, origin, hash);
  table.slots[at] = Slot{node, hash};
  ++table.used;
  return node;
}

std::uint32_t ListTree::State::Make(std::uint32_t parent, std::string_view segment, std::uint64_t origin, std::uint32_t hash) {
  const std::uint32_t node = count_;
  if (node == kNone) throw std::bad_alloc();
  if ((node >> kBlockBits) == nodeBlocks_.size()) AddBlock();
  Node& made = At(node);
  if (segment.size() <= kTextHere) {
    segment.copy(made.text.here, segment.size());
  } else {
    Charge(texts_.BytesToStore(segment.size()));
    made.text.stored = texts_.Store(segment);
  }
  made.origin = origin;
  made.textLength = static_cast<std::uint32_t>(segment.size());
  made.label = kNoLabel;
  made.parent = parent;
  made.hash = hash;
  ++count_;
  return node;
}

bool ListTree::State::Same(std::string_view a, std::string_view b) const {
  return a == b || (!options_.caseSensitive && folder_.Equal(a, b));
}

void ListTree::State::SetLabel(std::uint32_t node, std::optional<std::string_view> label, std::uint64_t origin) {
  if (!label || HasLabel(node)) return;
  // Kept first, so that a node whose label cannot be kept has none.
  Charge(texts_.BytesToStore(label->size()) + (labels_.size() == labels_.capacity() ? labels_.size() + 1 : 0) * sizeof(GivenLabel));
  labels_.push_back({std::string_view(texts_.Store(*label), label->size()), origin});
  At(node).label = static_cast<std::uint32_t>(labels_.size() - 1);
}

std::string_view ListTree::State::Label(std::uint32_t node) const {
  return HasLabel(node) ? labels_[At(node).label].text : std::string_view();
}

std::uint64_t ListTree::State::LabelOrigin(std::uint32_t node) const {
  return HasLabel(node) ? labels_[At(node).label].origin : Origin(node);
}

}  // namespace pathtree
