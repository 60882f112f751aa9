// What a list holds, charged against its budget before it grows, and how its tables grow.
#include "outline/ListTreeState.h"

#include <algorithm>
#include <new>

namespace pathtree {

std::size_t ListTree::State::MemoryUsage() const noexcept {
  std::size_t bytes = nodeBlocks_.capacity() * sizeof(std::unique_ptr<Node[]>) +
                      nodeBlocks_.size() * (sizeof(Node) << kBlockBits) + texts_.MemoryUsage() +
                      labels_.capacity() * sizeof(std::string_view) + openPathBytes_ + preparedBytes_;
  for (const Table& table : tables_) bytes += table.slots.capacity() * sizeof(Slot);
  bytes += (newSlots_.capacity() + newParents_.capacity() + madeNodes_.capacity()) * sizeof(std::uint32_t);
  return bytes;
}

// Read once a batch is prepared, as its parts hold a view and a few numbers for every segment,
// and the copies of the codes whose segments could not be views; each part counts its own.
std::size_t ListTree::State::PreparedBytes() const noexcept {
  std::size_t bytes = prepared_.capacity() * sizeof(Prepared);
  for (const Prepared& part : prepared_) bytes += part.bytes;
  return bytes;
}

std::size_t ListTree::State::BytesOf(const Prepared& part) noexcept {
  std::size_t bytes = part.segments.capacity() * sizeof(std::string_view) + part.counts.capacity() * sizeof(std::size_t);
  bytes += part.samePath.capacity();
  bytes += (part.hashes.capacity() + part.tableStarts.capacity() + part.placeOf.capacity() + part.segmentAt.capacity() +
            part.parentAt.capacity() + part.found.capacity()) *
           sizeof(std::uint32_t);
  for (const SegmentList& list : part.lists) bytes += sizeof(SegmentList) + list.MemoryUsage();
  return bytes;
}

void ListTree::State::Charge(std::size_t bytes) const {
  const std::size_t held = MemoryUsage();
  if (held > memoryBudget_ || bytes > memoryBudget_ - held) throw std::bad_alloc();
}

void ListTree::State::AddBlock() {
  Charge(sizeof(Node) << kBlockBits);
  nodeBlocks_.push_back(std::make_unique_for_overwrite<Node[]>(kInBlock + 1));
}

void ListTree::State::ReserveIn(Table& table, std::size_t more) {
  const std::size_t size = table.SizeFor(more);
  if (size == table.slots.size()) return;
  Charge(size * sizeof(Slot));
  table.Reserve(more);
}

// Doubles the table until it is at most three quarters full with the nodes to come, and places
// every node again by its hash, which the slot keeps: a table holds fewer than 2^32 slots, so the
// hash's 32 bits place it in any size.
void ListTree::State::Table::Reserve(std::size_t more) {
  const std::size_t size = SizeFor(more);
  if (size == slots.size()) return;
  std::vector<Slot> old(size, Slot{kNone, 0});
  old.swap(slots);
  used = 0;
  for (const Slot& slot : old)
    if (slot.node != kNone) Place(slot);
}

std::size_t ListTree::State::Table::SizeFor(std::size_t more) const noexcept {
  std::size_t size = std::max<std::size_t>(64, slots.size());
  while ((used + more) * 4 > size * 3) size *= 2;
  return size;
}

void ListTree::State::Table::Place(Slot slot) noexcept {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = slot.hash & mask;
  while (slots[at].node != kNone) at = (at + 1) & mask;
  slots[at] = slot;
  ++used;
}

void ListTree::State::Table::Empty() noexcept {
  std::fill(slots.begin(), slots.end(), Slot{kNone, 0});
  used = 0;
}

}  // namespace pathtree
