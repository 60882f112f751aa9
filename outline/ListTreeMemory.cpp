// What a list holds, charged against its budget before it grows.
#include <pathtree/ListTree.h>

#include <new>

namespace pathtree {

std::size_t ListTree::MemoryUsage() const noexcept {
  std::size_t bytes = nodeBlocks_.capacity() * sizeof(std::unique_ptr<Node[]>) +
                      nodeBlocks_.size() * (sizeof(Node) << kBlockBits) + texts_.MemoryUsage() +
                      labels_.capacity() * sizeof(std::string_view) + openPathBytes_ + preparedBytes_;
  for (const Table& table : tables_) bytes += table.slots.capacity() * sizeof(Slot);
  bytes += (newSlots_.capacity() + newParents_.capacity() + madeNodes_.capacity()) * sizeof(std::uint32_t);
  return bytes;
}

// Read once a batch is prepared, as its parts hold a view and a few numbers for every segment,
// and the copies of the codes whose segments could not be views.
std::size_t ListTree::PreparedBytes() const noexcept {
  std::size_t bytes = prepared_.capacity() * sizeof(Prepared);
  for (const Prepared& part : prepared_) {
    bytes += part.segments.capacity() * sizeof(std::string_view) + part.counts.capacity() * sizeof(std::size_t);
    bytes += (part.hashes.capacity() + part.tableStarts.capacity() + part.placeOf.capacity() + part.segmentAt.capacity() +
              part.parentAt.capacity() + part.found.capacity()) *
             sizeof(std::uint32_t);
    for (const SegmentList& list : part.lists) bytes += sizeof(SegmentList) + list.MemoryUsage();
  }
  return bytes;
}

void ListTree::Charge(std::size_t bytes) const {
  const std::size_t held = MemoryUsage();
  if (held > memoryBudget_ || bytes > memoryBudget_ - held) throw std::bad_alloc();
}

void ListTree::AddBlock() {
  Charge(sizeof(Node) << kBlockBits);
  nodeBlocks_.push_back(std::make_unique_for_overwrite<Node[]>(kInBlock + 1));
}

void ListTree::ReserveIn(Table& table, std::size_t more) {
  const std::size_t size = table.SizeFor(more);
  if (size == table.slots.size()) return;
  Charge(size * sizeof(Slot));
  table.Reserve(more);
}

}  // namespace pathtree
