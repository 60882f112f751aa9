#pragma once
// Heap bytes in use by the whole program, counted by the global operator new and delete that
// HeapCounter.cpp puts in place of the standard ones. Blocks are counted at their usable size,
// which is what they really take from the heap. malloc called directly is not seen.
// The counts are plain integers: the benchmarks run on one thread.

#include <cstddef>

namespace heap {

std::size_t Current() noexcept;  // Bytes now allocated through operator new.
std::size_t Peak() noexcept;     // The most bytes allocated at once since the last ResetPeak.
void ResetPeak() noexcept;       // Starts a new peak from the current count.

}  // namespace heap

// Measures the most heap bytes held at once, above what was held when it was made.
class HeapPeak {
public:
  HeapPeak() noexcept : base_(heap::Current()) { heap::ResetPeak(); }
  // The peak so far, less the bytes that were held at the start.
  std::size_t Bytes() const noexcept { return heap::Peak() - base_; }

private:
  std::size_t base_;
};
