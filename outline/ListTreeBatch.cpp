// Adding many codes at once, the same tree as one after another: every code split and its paths
// hashed apart from the tree, then each segment found in the tables, the new paths made nodes in
// the order one code after another would make them, and linked to their parents.
#include "outline/ListTreeState.h"

#include <pathtree/ThreadCount.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

namespace pathtree {

void ListTree::State::AddAll(std::span<const Code> codes) {
  if (!options_.Merges()) {
    for (const Code& code : codes) Add(code.code, code.origin, code.label);
    return;
  }
  // Every code is split and its paths hashed first, which needs nothing of the tree; many
  // codes in parts, each on a thread of its own.
  const std::size_t parts = codes.size() < kPreparedApartFrom ? 1
      : std::min(ThreadCount(), kMostPreparers);
  if (prepared_.size() < parts) prepared_.resize(parts);
  for (std::size_t part = 0; part < parts; ++part) prepared_[part].firstCode = codes.size() * part / parts;
  const auto partOf = [&](std::size_t part) {
    const std::size_t end = part + 1 == parts ? codes.size() : prepared_[part + 1].firstCode;
    return codes.subspan(prepared_[part].firstCode, end - prepared_[part].firstCode);
  };
  const bool branchesTogether = options_.branchesTogether;
  if (parts > 1 && !branchesTogether) return AddInSteps(codes, parts, partOf);
  InParallel(parts, [&](std::size_t part) { Prepare(partOf(part), prepared_[part], false); });
  preparedBytes_ = PreparedBytes();
  if (!branchesTogether) {
    const std::uint32_t first = count_;
    if (!StartFound(parts)) return;
    try {
      FindInOrder(codes, first, parts);
    } catch (...) {
      ForgetFrom(first);
      throw;
    }
    return FinishFound(codes, first, parts);
  }
  // A branch that comes back is refused at its code, with the codes before it added.
  std::size_t code = 0;
  for (std::size_t part = 0; part < parts; ++part) {
    const Prepared& prepared = prepared_[part];
    for (std::size_t i = 0, first = 0; i < prepared.counts.size(); first += prepared.counts[i], ++i, ++code)
      if (prepared.counts[i] > 0)
        AddMerged(prepared.segments.data() + first, prepared.counts[i], prepared.hashes.data() + first, codes[code].origin,
                  codes[code].label);
  }
}

std::size_t ListTree::State::SplitInto(std::string_view code, std::vector<std::string_view>& segments, SegmentList& list) const {
  // One byte that is a whole character ends segments wherever it stands: they are the runs of
  // bytes between, empty ones skipped, up to the code's first NUL.
  if (options_.separator.size() == 1 && codePage_.CharacterRule() == CodePage::Rule::SingleBytes) {
    // A byte at a time: segments are a few bytes, shorter than a search is worth.
    const char separator = options_.separator[0];
    std::size_t count = 0;
    std::size_t start = 0;
    std::size_t at = 0;
    for (; at < code.size() && code[at] != '\0'; ++at) {
      if (code[at] != separator) continue;
      if (at > start) {
        segments.push_back(code.substr(start, at - start));
        ++count;
      }
      start = at + 1;
    }
    if (at > start) {
      segments.push_back(code.substr(start, at - start));
      ++count;
    }
    return count;
  }
  Split(code, list);
  for (std::size_t i = 0; i < list.Count(); ++i) segments.push_back(list[i]);
  return list.Count();
}

void ListTree::State::Prepare(std::span<const Code> codes, Prepared& prepared, bool byTable) const {
  prepared.segments.clear();
  prepared.hashes.clear();
  prepared.samePath.clear();
  prepared.counts.clear();
  if (prepared.lists.size() < codes.size()) prepared.lists.resize(codes.size());
  std::size_t beforeFirst = 0;
  prepared.levels = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::size_t first = prepared.segments.size();
    const std::size_t count = SplitInto(codes[i].code, prepared.segments, prepared.lists[i]);
    const std::size_t beforeCount = i == 0 ? 0 : prepared.counts.back();
    // Paths that spell, byte for byte, those of the code before have their hashes.
    std::size_t depth = 0;
    for (; depth < count && depth < beforeCount && prepared.segments[first + depth] == prepared.segments[beforeFirst + depth];
         ++depth) {
      prepared.hashes.push_back(prepared.hashes[beforeFirst + depth]);
      prepared.samePath.push_back(1);
    }
    for (; depth < count; ++depth) {
      prepared.hashes.push_back(
          HashAfter(depth == 0 ? kTopHash : prepared.hashes.back(), prepared.segments[first + depth], prepared.folded));
      prepared.samePath.push_back(0);
    }
    prepared.counts.push_back(count);
    prepared.levels = std::max(prepared.levels, count);
    beforeFirst = first;
  }
  prepared.lookups.fill(0);
  for (std::size_t k = 0; k < prepared.hashes.size(); ++k) prepared.lookups[TableOf(prepared.hashes[k])] += !prepared.samePath[k];
  PlaceSegments(prepared, byTable && prepared.levels <= kMostLevelsInTables);
  prepared.bytes = BytesOf(prepared);
}

void ListTree::State::PlaceSegments(Prepared& prepared, bool byTable) const {
  const std::size_t segments = prepared.segments.size();
  prepared.placeOf.resize(segments);
  prepared.segmentAt.resize(segments);
  prepared.parentAt.resize(segments);
  prepared.found.resize(segments);
  prepared.tableStarts.clear();
  if (byTable) {
    // Counted by table and depth, then placed in code order within each.
    const std::size_t levels = prepared.levels;
    prepared.tableStarts.assign(kTables * levels + 1, 0);
    for (std::size_t i = 0, k = 0; i < prepared.counts.size(); ++i)
      for (std::size_t depth = 0; depth < prepared.counts[i]; ++depth, ++k)
        ++prepared.tableStarts[TableOf(prepared.hashes[k]) * levels + depth + 1];
    for (std::size_t g = 1; g < prepared.tableStarts.size(); ++g) prepared.tableStarts[g] += prepared.tableStarts[g - 1];
    std::vector<std::uint32_t> next(prepared.tableStarts.begin(), prepared.tableStarts.end() - 1);
    for (std::size_t i = 0, k = 0; i < prepared.counts.size(); ++i)
      for (std::size_t depth = 0; depth < prepared.counts[i]; ++depth, ++k)
        prepared.placeOf[k] = next[TableOf(prepared.hashes[k]) * levels + depth]++;
  } else {
    for (std::size_t k = 0; k < segments; ++k) prepared.placeOf[k] = static_cast<std::uint32_t>(k);
  }
  for (std::size_t i = 0, k = 0, before = 0; i < prepared.counts.size(); before = k - prepared.counts[i], ++i)
    for (std::size_t depth = 0; depth < prepared.counts[i]; ++depth, ++k) {
      const std::uint32_t place = prepared.placeOf[k];
      prepared.segmentAt[place] = static_cast<std::uint32_t>(k);
      prepared.parentAt[place] = depth == 0 ? kNone : prepared.placeOf[k - 1];
      if (prepared.samePath[k]) prepared.found[place] = prepared.placeOf[before + depth];
    }
}

bool ListTree::State::StartFound(std::size_t parts) {
  partStarts_.assign(parts + 1, 0);
  for (std::size_t part = 0; part < parts; ++part) partStarts_[part + 1] = partStarts_[part] + prepared_[part].segments.size();
  const std::size_t segments = partStarts_[parts];
  if (segments == 0) return false;
  // Every reference below kNone, so that none is taken for no node.
  if (segments >= kNone - count_) throw std::bad_alloc();
  preparedBytes_ = PreparedBytes();
  Charge(3 * segments * sizeof(std::uint32_t));
  newSlots_.assign(segments, kNone);
  newParents_.resize(segments);
  madeNodes_.resize(segments);
  // No table grows while segments are found in it, so that a slot stays where it was found:
  // room for each segment that is looked up, which may be new.
  for (std::size_t table = 0; table < kTables; ++table) {
    std::size_t lookups = 0;
    for (std::size_t part = 0; part < parts; ++part) lookups += prepared_[part].lookups[table];
    ReserveIn(tables_[table], lookups);
  }
  // Room for a node of every segment, untouched until one is made there.
  while ((nodeBlocks_.size() << kBlockBits) < count_ + segments) AddBlock();
  partsMade_.assign(parts + 1, 0);
  longTexts_.resize(parts);
  return true;
}

void ListTree::State::FindInOrder(std::span<const Code> codes, std::uint32_t first, std::size_t parts) {
  // A part placed for the tables is placed again in code order.
  for (std::size_t part = 0; part < parts; ++part) {
    if (!prepared_[part].tableStarts.empty()) PlaceSegments(prepared_[part], false);
    partsMade_[part + 1] = partsMade_[part] + FindPlaces(first, part, 0, prepared_[part].segments.size());
  }
  for (std::size_t part = 0; part < parts; ++part) MakeNew(codes, first, part);
  for (std::size_t part = 0; part < parts; ++part) LinkNew(first, part);
}

void ListTree::State::FinishFound(std::span<const Code> codes, std::uint32_t first, std::size_t parts) {
  try {
    std::size_t longBytes = 0;
    for (std::size_t part = 0; part < parts; ++part)
      for (const std::size_t k : longTexts_[part]) longBytes += SegmentAt(k).size();
    // The texts, and the room left in the last block they take.
    Charge(longBytes + texts_.BytesToStore(longBytes));
    for (std::size_t part = 0; part < parts; ++part)
      for (const std::size_t k : longTexts_[part]) At(madeNodes_[k]).text.stored = texts_.Store(SegmentAt(k));
  } catch (...) {
    ForgetFrom(first);
    throw;
  }
  count_ = first + static_cast<std::uint32_t>(partsMade_[parts]);
  LabelFound(codes, first, parts);
}

void ListTree::State::ForgetFrom(std::uint32_t first) noexcept {
  // Merging, every node stands in its table, which keeps its slots however few are left.
  for (Table& table : tables_) table.Empty();
  for (std::uint32_t node = 0; node < first; ++node) tables_[TableOf(At(node).hash)].Place(Slot{node, At(node).hash});
}

std::size_t ListTree::State::FindPlaces(std::uint32_t first, std::size_t part, std::size_t begin, std::size_t end) {
  // The slots of the segments some way ahead are fetched while one is found, then the nodes
  // in them, so that the misses of many look-ups overlap. A segment whose path the code before
  // spells takes what was found for that code's, which stands before it in the same table and
  // depth, and so was found first on the same thread.
  constexpr std::size_t kViewsAhead = 32;
  constexpr std::size_t kSlotsAhead = 16;
  constexpr std::size_t kNodesAhead = 8;
  Prepared& prepared = prepared_[part];
  std::size_t made = 0;
  for (std::size_t place = begin; place < end; ++place) {
    if (place + kViewsAhead < end) {
      const std::uint32_t ahead = prepared.segmentAt[place + kViewsAhead];
      __builtin_prefetch(&prepared.segments[ahead]);
      __builtin_prefetch(&prepared.hashes[ahead]);
    }
    if (place + kSlotsAhead < end && !prepared.samePath[prepared.segmentAt[place + kSlotsAhead]]) {
      const std::uint32_t ahead = prepared.segmentAt[place + kSlotsAhead];
      const std::uint32_t hash = prepared.hashes[ahead];
      const std::vector<Slot>& slots = tables_[TableOf(hash)].slots;
      __builtin_prefetch(&slots[hash & (slots.size() - 1)]);
      __builtin_prefetch(prepared.segments[ahead].data());
      if (prepared.parentAt[place + kSlotsAhead] != kNone) __builtin_prefetch(&prepared.found[prepared.parentAt[place + kSlotsAhead]]);
    }
    if (place + kNodesAhead < end && !prepared.samePath[prepared.segmentAt[place + kNodesAhead]]) {
      const std::uint32_t likely = LikelyNode(prepared.hashes[prepared.segmentAt[place + kNodesAhead]]);
      if (likely < first) __builtin_prefetch(&At(likely));
    }
    const std::uint32_t k = prepared.segmentAt[place];
    if (prepared.samePath[k]) {
      prepared.found[place] = prepared.found[prepared.found[place]];
      continue;
    }
    const std::uint32_t parent = prepared.parentAt[place] == kNone ? kNone : prepared.found[prepared.parentAt[place]];
    const std::size_t at = partStarts_[part] + k;
    prepared.found[place] = Find(first, at, prepared.segments[k], prepared.hashes[k], parent);
    made += prepared.found[place] == first + at;
  }
  return made;
}

std::uint32_t ListTree::State::Find(std::uint32_t first, std::size_t k, std::string_view segment,
                                    std::uint32_t hash, std::uint32_t parent) {
  Table& table = tables_[TableOf(hash)];
  const std::size_t mask = table.slots.size() - 1;
  std::size_t at = hash & mask;
  for (; ++table.probed, table.slots[at].node != kNone; at = (at + 1) & mask) {
    const Slot slot = table.slots[at];
    if (slot.hash != hash) continue;
    if (slot.node < first ? At(slot.node).parent == parent && Same(Text(slot.node), segment)
                          : SameNewPath(slot.node - first, parent, segment))
      return slot.node;
  }
  const auto reference = static_cast<std::uint32_t>(first + k);
  table.slots[at] = Slot{reference, hash};
  ++table.used;
  newSlots_[k] = static_cast<std::uint32_t>(at);
  newParents_[k] = parent;
  return reference;
}

bool ListTree::State::SameNewPath(std::size_t k, std::uint32_t parent, std::string_view segment) const {
  return newParents_[k] == parent && Same(SegmentAt(k), segment);
}

std::uint32_t ListTree::State::NodeFound(std::uint32_t first, std::size_t k) const {
  const std::size_t part = PartOf(k);
  return NodeOf(first, prepared_[part].found[prepared_[part].placeOf[k - partStarts_[part]]]);
}

std::uint32_t ListTree::State::NodeOf(std::uint32_t first, std::uint32_t reference) const {
  return reference == kNone || reference < first ? reference : madeNodes_[reference - first];
}

std::string_view ListTree::State::SegmentAt(std::size_t k) const {
  const std::size_t part = PartOf(k);
  return prepared_[part].segments[k - partStarts_[part]];
}

std::size_t ListTree::State::PartOf(std::size_t k) const {
  // Parts without segments begin where the next does: the last that begins at or before k holds it.
  return static_cast<std::size_t>(std::upper_bound(partStarts_.begin(), partStarts_.end(), k) - partStarts_.begin()) - 1;
}

void ListTree::State::MakeNew(std::span<const Code> codes, std::uint32_t first, std::size_t part) {
  // In code order, each new path's node, after those of the parts before; its parent is linked
  // once every part's are made, and a long segment stored once all are.
  const Prepared& prepared = prepared_[part];
  const std::size_t start = partStarts_[part];
  auto node = static_cast<std::uint32_t>(first + partsMade_[part]);
  std::vector<std::size_t>& longTexts = longTexts_[part];
  longTexts.clear();
  std::size_t at = 0;
  for (std::size_t i = 0; i < prepared.counts.size(); ++i)
    for (const std::size_t end = at + prepared.counts[i]; at < end; ++at) {
      const std::size_t k = start + at;
      if (newSlots_[k] == kNone) continue;
      const std::string_view segment = prepared.segments[at];
      Node& made = At(node);
      if (segment.size() <= kTextHere) segment.copy(made.text.here, segment.size());
      else longTexts.push_back(k);
      made.origin = codes[prepared.firstCode + i].origin;
      made.textLength = static_cast<std::uint32_t>(segment.size());
      made.label = kNoLabel;
      made.hash = prepared.hashes[at];
      tables_[TableOf(made.hash)].slots[newSlots_[k]].node = node;
      madeNodes_[k] = node++;
    }
}

void ListTree::State::LinkNew(std::uint32_t first, std::size_t part) {
  const std::size_t start = partStarts_[part];
  for (std::size_t k = start; k < partStarts_[part + 1]; ++k)
    if (newSlots_[k] != kNone) At(madeNodes_[k]).parent = NodeOf(first, newParents_[k]);
}

void ListTree::State::LabelFound(std::span<const Code> codes, std::uint32_t first, std::size_t parts) {
  std::size_t k = 0;
  std::size_t code = 0;
  for (std::size_t part = 0; part < parts; ++part)
    for (const std::size_t count : prepared_[part].counts) {
      k += count;
      if (count > 0 && codes[code].label) SetLabel(NodeFound(first, k - 1), codes[code].label, codes[code].origin);
      ++code;
    }
}

// The first node of the hash's slots up to the first empty one, or the first few, that has it.
std::uint32_t ListTree::State::LikelyNode(std::uint32_t hash) const {
  constexpr std::size_t kMostProbes = 8;
  const std::vector<Slot>& slots = tables_[TableOf(hash)].slots;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t probe = 0, at = hash & mask; probe < kMostProbes; ++probe, at = (at + 1) & mask) {
    const Slot slot = slots[at];
    if (slot.node == kNone || slot.hash == hash) return slot.node;
  }
  return kNone;
}

}  // namespace pathtree
