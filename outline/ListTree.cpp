// The tree of a list read as the options say: a node per segment prefix, found by its parent and
// its segment's key, and the window's rule where branches are not merged.
#include <pathtree/ListTree.h>

#include <pathtree/Errors.h>
#include <pathtree/ThreadCount.h>
#include "outline/VersionOrder.h"
#include "outline/KeyedHash.h"
#include "outline/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <locale.h>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace pathtree {

namespace {

int CompareNames(std::string_view a, std::string_view b) {
  // strcoll reads texts up to a NUL, which no segment of a line holds; a NUL record's segment
  // compares as far as its first one, and its bytes decide the rest.
  thread_local std::string x;
  thread_local std::string y;
  x.assign(a);
  y.assign(b);
  return std::strcoll(x.c_str(), y.c_str());
}

}  // namespace

namespace {

// Gives <0, 0 or >0 as a sorts before, with or after b among siblings in this order.
int CompareSiblings(std::string_view a, std::string_view b, SiblingOrder order) {
  const int by = order == SiblingOrder::Version ? detail::CompareVersions(a, b) : order == SiblingOrder::Name ? CompareNames(a, b) : 0;
  return by != 0 ? by : a.compare(b);
}

}  // namespace

bool SortsBefore(std::string_view a, std::string_view b, SiblingOrder order) {
  return CompareSiblings(a, b, order) < 0;
}

ListTree::ListTree(BuildOptions options, std::size_t memoryBudget)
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

ListTree::~ListTree() = default;

std::uint64_t ListTree::SlotsProbed() const noexcept {
  std::uint64_t probed = 0;
  for (const Table& table : tables_) probed += table.probed;
  return probed;
}

void ListTree::Clear() noexcept {
  count_ = 0;
  texts_.Clear();
  labels_.clear();
  for (Table& table : tables_) table.Empty();
  lastPath_.clear();
  held_.clear();
  openPaths_.clear();
  openPathBytes_ = 0;
}

void ListTree::Split(std::string_view code, SegmentList& segments) const {
  if (options_.separator.empty()) SplitPathCode(code, segments, codePage_);
  else SplitAtSeparator(code, options_.separator, segments, codePage_);
}

void ListTree::Add(std::string_view code, std::uint64_t origin, std::optional<std::string_view> label) {
  Split(code, segments_);
  AddSegments(segments_, origin, label);
}

void ListTree::AddSegments(const SegmentList& segments, std::uint64_t origin, std::optional<std::string_view> label) {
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
  const std::uint32_t root = ChildOf(kNone, segments[0], HashAfter(kTopHash, segments[0], folded_), origin);
  if (!openPaths_.contains(root)) Charge(kOpenPathBytes);
  std::vector<std::uint32_t>& path = openPaths_[root];
  if (path.empty()) {
    path.push_back(root);
    openPathBytes_ += kOpenPathBytes + path.capacity() * sizeof(std::uint32_t);
  }
  std::size_t depth = 1;
  while (depth < segments.Count() && depth < path.size() && Same(Text(path[depth]), segments[depth])) ++depth;
  if (depth < segments.Count()) path.resize(depth);
  const std::size_t capacity = path.capacity();
  for (; depth < segments.Count(); ++depth) path.push_back(Make(path.back(), segments[depth], origin));
  openPathBytes_ += (path.capacity() - capacity) * sizeof(std::uint32_t);
  SetLabel(path[segments.Count() - 1], label, origin);
}

void ListTree::AddMerged(const std::string_view* segments, std::size_t count, const std::uint32_t* hashes,
                         std::uint64_t origin, std::optional<std::string_view> label) {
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

void ListTree::LeaveFor(std::size_t depth, std::uint32_t node, bool made, std::string_view segment, std::uint64_t origin) {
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

std::size_t ListTree::SplitInto(std::string_view code, std::vector<std::string_view>& segments, SegmentList& list) const {
  // One byte that is a whole character ends segments wherever it stands: they are the runs of
  // bytes between, empty ones skipped, up to the code's first NUL.
  if (options_.separator.size() == 1 && codePage_.CharacterRule() == CodePage::Rule::SingleBytes) {
    code = code.substr(0, code.find('\0'));
    const char separator = options_.separator[0];
    std::size_t count = 0;
    for (std::size_t start = 0; start < code.size();) {
      const void* found = std::memchr(code.data() + start, separator, code.size() - start);
      const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - code.data()) : code.size();
      if (end > start) {
        segments.push_back(code.substr(start, end - start));
        ++count;
      }
      start = end + 1;
    }
    return count;
  }
  Split(code, list);
  for (std::size_t i = 0; i < list.Count(); ++i) segments.push_back(list[i]);
  return list.Count();
}

void ListTree::AddAll(std::span<const Code> codes) {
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

void ListTree::Prepare(std::span<const Code> codes, Prepared& prepared, bool byTable) const {
  prepared.segments.clear();
  prepared.hashes.clear();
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
         ++depth)
      prepared.hashes.push_back(prepared.hashes[beforeFirst + depth]);
    for (; depth < count; ++depth)
      prepared.hashes.push_back(
          HashAfter(depth == 0 ? kTopHash : prepared.hashes.back(), prepared.segments[first + depth], prepared.folded));
    prepared.counts.push_back(count);
    prepared.levels = std::max(prepared.levels, count);
    beforeFirst = first;
  }
  PlaceSegments(prepared, byTable && prepared.levels <= kMostLevelsInTables);
}

void ListTree::PlaceSegments(Prepared& prepared, bool byTable) const {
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
  for (std::size_t i = 0, k = 0; i < prepared.counts.size(); ++i)
    for (std::size_t depth = 0; depth < prepared.counts[i]; ++depth, ++k) {
      const std::uint32_t place = prepared.placeOf[k];
      prepared.segmentAt[place] = static_cast<std::uint32_t>(k);
      prepared.parentAt[place] = depth == 0 ? kNone : prepared.placeOf[k - 1];
    }
}

bool ListTree::StartFound(std::size_t parts) {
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
  // No table grows while segments are found in it, so that a slot stays where it was found.
  std::array<std::size_t, kTables> inTable{};
  for (std::size_t part = 0; part < parts; ++part)
    for (const std::uint32_t hash : prepared_[part].hashes) ++inTable[TableOf(hash)];
  for (std::size_t table = 0; table < kTables; ++table) ReserveIn(tables_[table], inTable[table]);
  // Room for a node of every segment, untouched until one is made there.
  while ((nodeBlocks_.size() << kBlockBits) < count_ + segments) AddBlock();
  partsMade_.assign(parts + 1, 0);
  longTexts_.resize(parts);
  return true;
}

void ListTree::FindInOrder(std::span<const Code> codes, std::uint32_t first, std::size_t parts) {
  // A part placed for the tables is placed again in code order.
  for (std::size_t part = 0; part < parts; ++part) {
    if (!prepared_[part].tableStarts.empty()) PlaceSegments(prepared_[part], false);
    partsMade_[part + 1] = partsMade_[part] + FindPlaces(first, part, 0, prepared_[part].segments.size());
  }
  for (std::size_t part = 0; part < parts; ++part) MakeNew(codes, first, part);
  for (std::size_t part = 0; part < parts; ++part) LinkNew(first, part);
}

void ListTree::FinishFound(std::span<const Code> codes, std::uint32_t first, std::size_t parts) {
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

void ListTree::AddInSteps(std::span<const Code> codes, std::size_t parts,
                          const std::function<std::span<const Code>(std::size_t part)>& partOf) {
  const std::lock_guard lock(poolInUse_);
  detail::WorkerPool& pool = PoolOf(parts);
  const std::size_t workers = pool.Count();
  const std::uint32_t first = count_;
  // Step by step, every worker taking what is left of the step until it is done, then waiting
  // for the others, since each step reads what the one before wrote: the parts prepared; a
  // depth's tables one at a time, the depth above being found; the new nodes, a part at a time,
  // made, and linked to their parents, which may be made in another part.
  std::size_t levels = 0;
  bool inTables = false;
  std::size_t steps = 1;
  std::vector<std::atomic<std::size_t>> taken(1 + kMostLevelsInTables + 2);
  std::vector<std::size_t> made(workers * parts, 0);  // each worker's count of new paths in each part
  std::atomic<bool> failed = false;
  std::vector<std::exception_ptr> failures(workers + 1);
  std::size_t step = 0;
  const auto stepDone = [&]() noexcept {
    ++step;
    if (step == 1 && !failed) {
      // Prepared: found in tables where every part was placed for them, else in order after.
      try {
        inTables = true;
        for (std::size_t part = 0; part < parts; ++part) {
          inTables = inTables && !prepared_[part].tableStarts.empty();
          levels = std::max(levels, prepared_[part].levels);
        }
        inTables = StartFound(parts) && inTables;
        if (inTables) steps = 1 + levels + 2;
      } catch (...) {
        failures[workers] = std::current_exception();
        failed = true;
      }
    }
    // Found: each part's new nodes begin after those of the parts before.
    if (inTables && step == 1 + levels)
      for (std::size_t part = 0; part < parts; ++part) {
        std::size_t inPart = 0;
        for (std::size_t worker = 0; worker < workers; ++worker) inPart += made[worker * parts + part];
        partsMade_[part + 1] = partsMade_[part] + inPart;
      }
  };
  detail::StepBarrier stepEnd(workers, stepDone);
  const auto doStep = [&](std::size_t worker, std::size_t at, std::size_t item) {
    if (at == 0) return Prepare(partOf(item), prepared_[item], true);
    if (at == 1 + levels) return MakeNew(codes, first, item);
    if (at == 2 + levels) return LinkNew(first, item);
    for (std::size_t part = 0; part < parts; ++part) {
      const Prepared& prepared = prepared_[part];
      if (at - 1 >= prepared.levels) continue;
      const std::size_t group = item * prepared.levels + at - 1;
      made[worker * parts + part] += FindPlaces(first, part, prepared.tableStarts[group], prepared.tableStarts[group + 1]);
    }
  };
  pool.Run([&](std::size_t worker) {
    for (std::size_t at = 0; at < steps; ++at) {
      try {
        const std::size_t items = at == 0 || at > levels ? parts : kTables;
        for (std::size_t item; !failed && (item = taken[at]++) < items;) doStep(worker, at, item);
      } catch (...) {
        failures[worker] = std::current_exception();
        failed = true;
      }
      stepEnd.ArriveAndWait();
    }
  });
  try {
    for (const std::exception_ptr& failure : failures)
      if (failure) std::rethrow_exception(failure);
    if (partStarts_.back() == 0) return;
    if (!inTables) FindInOrder(codes, first, parts);
  } catch (...) {
    ForgetFrom(first);
    throw;
  }
  FinishFound(codes, first, parts);
}

void ListTree::ForgetFrom(std::uint32_t first) noexcept {
  // Merging, every node stands in its table, which keeps its slots however few are left.
  for (Table& table : tables_) table.Empty();
  for (std::uint32_t node = 0; node < first; ++node) tables_[TableOf(At(node).hash)].Place(Slot{node, At(node).hash});
}

std::size_t ListTree::FindPlaces(std::uint32_t first, std::size_t part, std::size_t begin, std::size_t end) {
  // The slots of the segments some way ahead are fetched while one is found, then the nodes
  // in them, so that the misses of many look-ups overlap.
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
    if (place + kSlotsAhead < end) {
      const std::uint32_t ahead = prepared.segmentAt[place + kSlotsAhead];
      const std::uint32_t hash = prepared.hashes[ahead];
      const std::vector<Slot>& slots = tables_[TableOf(hash)].slots;
      __builtin_prefetch(&slots[hash & (slots.size() - 1)]);
      __builtin_prefetch(prepared.segments[ahead].data());
      if (prepared.parentAt[place + kSlotsAhead] != kNone) __builtin_prefetch(&prepared.found[prepared.parentAt[place + kSlotsAhead]]);
    }
    if (place + kNodesAhead < end) {
      const std::uint32_t likely = LikelyNode(prepared.hashes[prepared.segmentAt[place + kNodesAhead]]);
      if (likely < first) __builtin_prefetch(&At(likely));
    }
    const std::uint32_t k = prepared.segmentAt[place];
    const std::uint32_t parent = prepared.parentAt[place] == kNone ? kNone : prepared.found[prepared.parentAt[place]];
    const std::size_t at = partStarts_[part] + k;
    prepared.found[place] = Find(first, at, prepared.segments[k], prepared.hashes[k], parent);
    made += prepared.found[place] == first + at;
  }
  return made;
}

std::uint32_t ListTree::Find(std::uint32_t first, std::size_t k, std::string_view segment, std::uint32_t hash,
                             std::uint32_t parent) {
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

bool ListTree::SameNewPath(std::size_t k, std::uint32_t parent, std::string_view segment) const {
  return newParents_[k] == parent && Same(SegmentAt(k), segment);
}

std::uint32_t ListTree::NodeFound(std::uint32_t first, std::size_t k) const {
  const std::size_t part = PartOf(k);
  return NodeOf(first, prepared_[part].found[prepared_[part].placeOf[k - partStarts_[part]]]);
}

std::uint32_t ListTree::NodeOf(std::uint32_t first, std::uint32_t reference) const {
  return reference == kNone || reference < first ? reference : madeNodes_[reference - first];
}

std::string_view ListTree::SegmentAt(std::size_t k) const {
  const std::size_t part = PartOf(k);
  return prepared_[part].segments[k - partStarts_[part]];
}

std::size_t ListTree::PartOf(std::size_t k) const {
  // Parts without segments begin where the next does: the last that begins at or before k holds it.
  return static_cast<std::size_t>(std::upper_bound(partStarts_.begin(), partStarts_.end(), k) - partStarts_.begin()) - 1;
}

void ListTree::MakeNew(std::span<const Code> codes, std::uint32_t first, std::size_t part) {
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

void ListTree::LinkNew(std::uint32_t first, std::size_t part) {
  const std::size_t start = partStarts_[part];
  for (std::size_t k = start; k < partStarts_[part + 1]; ++k)
    if (newSlots_[k] != kNone) At(madeNodes_[k]).parent = NodeOf(first, newParents_[k]);
}

void ListTree::LabelFound(std::span<const Code> codes, std::uint32_t first, std::size_t parts) {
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
std::uint32_t ListTree::LikelyNode(std::uint32_t hash) const {
  constexpr std::size_t kMostProbes = 8;
  const std::vector<Slot>& slots = tables_[TableOf(hash)].slots;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t probe = 0, at = hash & mask; probe < kMostProbes; ++probe, at = (at + 1) & mask) {
    const Slot slot = slots[at];
    if (slot.node == kNone || slot.hash == hash) return slot.node;
  }
  return kNone;
}

void ListTree::InParallel(std::size_t parts, const std::function<void(std::size_t part)>& work) const {
  // Each worker takes the next part left; with fewer workers, each takes more.
  std::vector<std::exception_ptr> failures(parts);
  std::atomic<std::size_t> next = 0;
  const std::function<void(std::size_t)> takeParts = [&](std::size_t) {
    for (std::size_t part; (part = next++) < parts;) {
      try {
        work(part);
      } catch (...) {
        failures[part] = std::current_exception();
      }
    }
  };
  // A tree visited on two threads at once lends its pool to one of them; the other works alone.
  std::unique_lock lock(poolInUse_, std::try_to_lock);
  if (parts > 1 && lock.owns_lock()) PoolOf(parts).Run(takeParts);
  else takeParts(0);
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

detail::WorkerPool& ListTree::PoolOf(std::size_t workers) const {
  if (!pool_) pool_ = std::make_unique<detail::WorkerPool>(workers);
  return *pool_;
}

std::uint32_t ListTree::HashAfter(std::uint32_t above, std::string_view segment, std::string& folded) const {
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

std::uint32_t ListTree::ChildOf(std::uint32_t parent, std::string_view segment, std::uint32_t hash,
                                std::uint64_t origin) {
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

// Doubles the table until it is at most three quarters full with the nodes to come, and places
// every node again by its hash, which the slot keeps: a table holds fewer than 2^32 slots, so the
// hash's 32 bits place it in any size.
void ListTree::Table::Reserve(std::size_t more) {
  const std::size_t size = SizeFor(more);
  if (size == slots.size()) return;
  std::vector<Slot> old(size, Slot{kNone, 0});
  old.swap(slots);
  used = 0;
  for (const Slot& slot : old)
    if (slot.node != kNone) Place(slot);
}

std::size_t ListTree::Table::SizeFor(std::size_t more) const noexcept {
  std::size_t size = std::max<std::size_t>(64, slots.size());
  while ((used + more) * 4 > size * 3) size *= 2;
  return size;
}

void ListTree::Table::Place(Slot slot) noexcept {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = slot.hash & mask;
  while (slots[at].node != kNone) at = (at + 1) & mask;
  slots[at] = slot;
  ++used;
}

void ListTree::Table::Empty() noexcept {
  std::fill(slots.begin(), slots.end(), Slot{kNone, 0});
  used = 0;
}

std::uint32_t ListTree::Make(std::uint32_t parent, std::string_view segment, std::uint64_t origin, std::uint32_t hash) {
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

bool ListTree::Same(std::string_view a, std::string_view b) const {
  return a == b || (!options_.caseSensitive && folder_.Equal(a, b));
}

void ListTree::SetLabel(std::uint32_t node, std::optional<std::string_view> label, std::uint64_t origin) {
  if (!label || HasLabel(node)) return;
  // Kept first, so that a node whose label cannot be kept has none.
  Charge(texts_.BytesToStore(label->size()) + (labels_.size() == labels_.capacity() ? labels_.size() + 1 : 0) * sizeof(GivenLabel));
  labels_.push_back({std::string_view(texts_.Store(*label), label->size()), origin});
  At(node).label = static_cast<std::uint32_t>(labels_.size() - 1);
}

std::string_view ListTree::Label(std::uint32_t node) const {
  return HasLabel(node) ? labels_[At(node).label].text : std::string_view();
}

std::uint64_t ListTree::LabelOrigin(std::uint32_t node) const {
  return HasLabel(node) ? labels_[At(node).label].origin : Origin(node);
}

ListTree::ChildIndex ListTree::Children() const {
  // Counted by their parents, then placed in the order of their indexes.
  Charge(3 * (std::size_t{count_} + 2) * sizeof(std::uint32_t));
  ChildIndex index;
  index.starts.assign(std::size_t{count_} + 2, 0);
  for (std::uint32_t node = 0; node < count_; ++node) ++index.starts[At(node).parent + 2u];
  for (std::size_t i = 1; i < index.starts.size(); ++i) index.starts[i] += index.starts[i - 1];
  index.children.resize(count_);
  std::vector<std::uint32_t> next(index.starts.begin(), index.starts.end() - 1);
  for (std::uint32_t node = 0; node < count_; ++node) index.children[next[At(node).parent + 1u]++] = node;
  return index;
}

void ListTree::Sort(ChildIndex& index) const {
  // Siblings of equal bytes stand in the order of their first code, which their indexes keep.
  const auto before = [this](std::uint32_t a, std::uint32_t b) {
    const int by = CompareSiblings(Text(a), Text(b), options_.order);
    return by < 0 || (by == 0 && a < b);
  };
  // Sorts the children of the nodes from, up to last, each in the index.
  const auto sortSiblings = [&](std::size_t from, std::size_t last) {
    for (std::size_t parent = from; parent < last; ++parent) {
      const auto first = index.children.begin() + index.starts[parent];
      const auto end = index.children.begin() + index.starts[parent + 1];
      if (end - first < 2) continue;
      std::sort(first, end, before);
      if (options_.reverse) std::reverse(first, end);
    }
  };
  const std::size_t parents = index.starts.size() - 1;  // the top level and every node
  const std::size_t parts = count_ < kSortedApartFrom ? 1
      : std::min(ThreadCount(), kMostSorters);
  // Each part takes the nodes that hold its share of the children.
  std::vector<std::size_t> bounds(parts + 1, parents);
  bounds[0] = 0;
  for (std::size_t part = 1; part < parts; ++part) {
    const std::size_t share = std::size_t{count_} * part / parts;
    bounds[part] = static_cast<std::size_t>(
        std::lower_bound(index.starts.begin() + bounds[part - 1], index.starts.end() - 1, share) - index.starts.begin());
  }
  InParallel(parts, [&](std::size_t part) { sortSiblings(bounds[part], bounds[part + 1]); });
}

void ListTree::Visit(const Visitor& visit) const {
  ChildIndex index = Children();
  if (options_.order != SiblingOrder::Input) Sort(index);
  // The nodes are found some thousands ahead of their visit, so that the segment of a node a
  // few visits on can be fetched while one is visited.
  constexpr std::size_t kFoundAhead = 4096;
  constexpr std::size_t kFetchedAhead = 16;  // a long segment; a node twice as far
  struct Found {
    std::uint32_t node;
    std::uint32_t depth;
  };
  std::vector<Found> found;
  found.reserve(kFoundAhead);
  const auto visitFound = [&] {
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (i + 2 * kFetchedAhead < found.size()) __builtin_prefetch(&At(found[i + 2 * kFetchedAhead].node));
      if (i + kFetchedAhead < found.size() && At(found[i + kFetchedAhead].node).textLength > kTextHere)
        __builtin_prefetch(At(found[i + kFetchedAhead].node).text.stored);
      const std::uint32_t node = found[i].node;
      visit(node, found[i].depth, index.End(node) > index.Begin(node));
    }
    found.clear();
  };
  // Each level of the path being visited: where the next of its nodes, and the last, stand in
  // the index.
  struct Level {
    std::size_t at;
    std::size_t end;
  };
  std::vector<Level> stack;
  stack.push_back({index.Begin(kNone), index.End(kNone)});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.at == level.end) {
      stack.pop_back();
      continue;
    }
    const std::uint32_t node = index.children[level.at++];
    found.push_back({node, static_cast<std::uint32_t>(stack.size() - 1)});
    if (found.size() == kFoundAhead) visitFound();
    if (index.End(node) > index.Begin(node)) stack.push_back({index.Begin(node), index.End(node)});
  }
  visitFound();
}

std::vector<std::uint32_t> ListTree::Fill(TTreeNodes& tree, std::optional<std::string_view> labelAfter) const {
  tree.Clear();
  std::string labelled;
  std::vector<std::uint32_t> sources;
  sources.reserve(count_);
  std::vector<TTreeNode> parents;  // the tree node added last at each depth
  DrawingSuspension suspension(tree);
  Visit([&](std::uint32_t node, std::size_t depth, bool) {
    std::string_view text = Text(node);
    if (labelAfter && HasLabel(node)) {
      labelled.assign(text).append(*labelAfter).append(Label(node));
      text = labelled;
    }
    parents.resize(depth);
    parents.push_back(tree.AddChild(depth == 0 ? TTreeNode() : parents.back(), text));
    sources.push_back(node);
  });
  return sources;
}

}  // namespace pathtree
