/*
 * Replaces the global operator new and delete to measure the heap used through them; direct malloc
 * calls are not counted. Every form of new ends in Allocate and every form of delete in Release,
 * which keep a running total and its high-water mark for the heap functions to read. The counters
 * are plain integers, which presumes allocation from one thread at a time.
 */
#include "bench/HeapCounter.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// Zero before any dynamic initialization, so blocks allocated by static constructors are counted
// too.
std::size_t current = 0;
std::size_t peak = 0;

void* Allocate(std::size_t size, std::size_t alignment) noexcept {
  // malloc(0) may return null, which would pass for a failure here, while new must give a real
  // pointer.
  if (size == 0) size = 1;
  for (;;) {
    void* block = nullptr;
    if (alignment <= alignof(std::max_align_t))
      block = std::malloc(size);
    else if (posix_memalign(&block, alignment, size) != 0)
      block = nullptr;
    if (block) {
      // Counts the usable size, not the requested one, because Release has only the pointer and
      // must subtract the same figure.
      current += malloc_usable_size(block);
      if (current > peak) peak = current;
      return block;
    }
    // After a handler returns, the loop tries again, so the handler should have freed memory or
    // changed the installed handler.
    const std::new_handler handler = std::get_new_handler();
    if (!handler) return nullptr;
    handler();  // may throw std::bad_alloc itself
  }
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* block = Allocate(size, alignment);
  if (!block) throw std::bad_alloc();
  return block;
}

void Release(void* block) noexcept {
  if (!block) return;
  // The size must be read before free, after which the block may no longer be inspected.
  current -= malloc_usable_size(block);
  std::free(block);
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

namespace heap {

std::size_t Current() noexcept { return current; }
std::size_t Peak() noexcept { return peak; }
// Restarts at the bytes still held, not at 0: with 500 held and a rise to 800, Peak() less
// Current() before the rise is 300.
void ResetPeak() noexcept { peak = current; }

}  // namespace heap

void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}

// Size and alignment arguments can be ignored below, since free takes blocks from both malloc and
// posix_memalign.
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
