#pragma once
// A growable array kept in blocks that never move: growing allocates one more block and copies
// nothing, so a full array takes no more than its content and one block, and never twice its
// size while it grows. The first blocks double in size from about 512 bytes up to 256 KiB, so a
// small array stays small; after that every block holds 256 KiB.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace pathtree::detail {

template <typename T>
class BlockArray {
public:
  BlockArray() = default;
  BlockArray(const BlockArray&) = delete;
  BlockArray& operator=(const BlockArray&) = delete;

  std::size_t Size() const noexcept { return size_; }  // Number of elements held.

  T& operator[](std::size_t index) noexcept { return *Address(index); }  // Element at index.
  const T& operator[](std::size_t index) const noexcept { return *Address(index); }

  // Appends one element; only a new block can fail, and then nothing is appended.
  void PushBack(const T& value) {
    if (tailRoom_ == 0) AddBlock();
    *tail_++ = value;
    --tailRoom_;
    ++size_;
  }
  // Appends count elements in one piece and gives where they start, for the caller to fill, or
  // gives nullptr and appends nothing when the newest block has less room left.
  T* Extend(std::size_t count) noexcept {
    if (count > tailRoom_) return nullptr;
    T* start = tail_;
    Advance(count);
    return start;
  }
  // Elements that fit after the last one without a new block, and where they would go.
  std::size_t TailRoom() const noexcept { return tailRoom_; }
  T* Tail() const noexcept { return tail_; }

  // Appends count copies of value.
  void AppendFill(std::size_t count, const T& value) {
    while (count > 0) {
      if (tailRoom_ == 0) AddBlock();
      const std::size_t step = std::min(count, tailRoom_);
      std::fill_n(tail_, step, value);
      Advance(step);
      count -= step;
    }
  }
  // Appends count elements from values, which must not lie in this array.
  void Append(const T* values, std::size_t count) {
    while (count > 0) {
      if (tailRoom_ == 0) AddBlock();
      const std::size_t step = std::min(count, tailRoom_);
      std::memcpy(static_cast<void*>(tail_), values, step * sizeof(T));
      Advance(step);
      values += step;
      count -= step;
    }
  }
  // Calls piece(elements, n) for the count elements from index on, one call for each block they
  // stand in, in order.
  template <class PieceFn>
  void ForEachPiece(std::size_t index, std::size_t count, PieceFn&& piece) const {
    while (count > 0) {
      const std::size_t step = std::min(count, ContiguousFrom(index));
      piece(static_cast<const T*>(Address(index)), step);
      index += step;
      count -= step;
    }
  }
  // Copies count elements from index on into out.
  void CopyOut(std::size_t index, std::size_t count, T* out) const noexcept {
    ForEachPiece(index, count, [&](const T* elements, std::size_t n) {
      std::memcpy(static_cast<void*>(out), elements, n * sizeof(T));
      out += n;
    });
  }
  // The element at index and those after it in the same block, at least one.
  const T* Data(std::size_t index) const noexcept { return Address(index); }

  // Removes the last element; its block stays for the next one.
  void PopBack() noexcept {
    --size_;
    --tail_;
    ++tailRoom_;
  }
  // Removes every element and gives the blocks back.
  void Clear() noexcept {
    std::vector<std::unique_ptr<T[]>>().swap(blocks_);
    size_ = 0;
    capacity_ = 0;
    tail_ = nullptr;
    tailRoom_ = 0;
  }

  // Removes every element and gives the blocks back but the first, which the next ones take.
  void Empty() noexcept {
    if (blocks_.empty()) return;
    blocks_.resize(1);
    size_ = 0;
    capacity_ = kFirst;
    tail_ = blocks_.front().get();
    tailRoom_ = kFirst;
  }

  // Heap bytes held: the blocks and their table.
  std::size_t MemoryUsage() const noexcept {
    return capacity_ * sizeof(T) + blocks_.capacity() * sizeof(std::unique_ptr<T[]>);
  }

  // The number of elements from index to the end of its block, at least 1.
  std::size_t ContiguousFrom(std::size_t index) const noexcept {
    const std::size_t block = BlockOf(index);
    return BlockStart(block) + BlockElements(block) - index;
  }

private:
  static constexpr std::size_t kLastBytes = std::size_t{256} << 10;
  static constexpr std::size_t kFirst = std::bit_floor(sizeof(T) >= 512 ? std::size_t{1} : 512 / sizeof(T));
  static constexpr std::size_t kLast = std::bit_floor(kLastBytes >= kFirst * sizeof(T) ? kLastBytes / sizeof(T) : kFirst);
  // Blocks 1 to kGrowing double from kFirst; every block after them holds kLast.
  static constexpr std::size_t kGrowing = static_cast<std::size_t>(std::countr_zero(kLast / kFirst));

  static std::size_t BlockOf(std::size_t index) noexcept {
    if (index < kFirst) return 0;
    if (index < kLast) return static_cast<std::size_t>(std::bit_width(index / kFirst));
    return kGrowing + index / kLast;
  }
  static std::size_t BlockStart(std::size_t block) noexcept {
    if (block == 0) return 0;
    if (block <= kGrowing) return kFirst << (block - 1);
    return (block - kGrowing) * kLast;
  }
  static std::size_t BlockElements(std::size_t block) noexcept {
    if (block == 0) return kFirst;
    if (block <= kGrowing) return kFirst << (block - 1);
    return kLast;
  }

  T* Address(std::size_t index) const noexcept {
    const std::size_t block = BlockOf(index);
    return blocks_[block].get() + (index - BlockStart(block));
  }

  void AddBlock() {
    const std::size_t elements = BlockElements(blocks_.size());
    // The steps that can fail come first, so that a failure changes nothing.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.empty() ? 16 : 2 * blocks_.size());
    blocks_.push_back(std::make_unique_for_overwrite<T[]>(elements));
    capacity_ += elements;
    tail_ = blocks_.back().get();
    tailRoom_ = elements;
  }

  void Advance(std::size_t step) noexcept {
    tail_ += step;
    tailRoom_ -= step;
    size_ += step;
  }

  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  T* tail_ = nullptr;         // where the next element goes, in the newest block
  std::size_t tailRoom_ = 0;  // elements left in the newest block
};

}  // namespace pathtree::detail
