// Loaded into the program with LD_PRELOAD, makes one allocation of a press of the button fail,
// as when memory runs out at that moment; the program itself is not changed.
//
// PATHTREE_FAIL_ALLOCATION=N makes the N-th allocation fail, counted from the first call that the click
// handler makes into the list box: QListWidget::isSortingEnabled, with which TListBox::setSorted
// begins, its first call after the window is shown (QWidget::show; the layout's setup calls it
// once before). Only allocations of the thread that made that call count, so that the X connection's
// and the accessibility bridge's threads do not make the count vary from run to run. One
// allocation fails; every later one succeeds again, so the program can show that it goes on.
//
// PATHTREE_FAIL_KIND says which allocations count and how the one fails: "new" (the default),
// operator new raising std::bad_alloc, as C++ code meets it; "malloc", malloc, calloc and
// realloc giving null (operator new, which takes its memory from malloc, then raises too), as C
// code and Qt's containers meet it.
//
// PATHTREE_COUNT_ALLOCATIONS=1 instead writes, when the next press begins, how many allocations
// that thread made from the marker on: those of one whole press, the delayed layout and painting
// that follow it included. That sizes a sweep.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

enum class Kind { kNew, kMalloc };

Kind kind = Kind::kNew;  // Which allocations count.
long failAt = 0;         // The allocation to fail, from 1; 0 for none.
bool counting = false;   // Whether to report the count at exit.
bool shown = false;      // Whether a window has been shown.
std::atomic<bool> armed{false};  // Whether the marker has been called.
pthread_t markerThread;  // The thread that called it.
long seen = 0;           // Allocations of that thread since.

__attribute__((constructor)) void ReadSettings() {
  if (const char* value = std::getenv("PATHTREE_FAIL_ALLOCATION")) failAt = std::atol(value);
  if (const char* value = std::getenv("PATHTREE_FAIL_KIND")) kind = std::strcmp(value, "malloc") == 0 ? Kind::kMalloc : Kind::kNew;
  if (const char* value = std::getenv("PATHTREE_COUNT_ALLOCATIONS")) counting = std::strcmp(value, "1") == 0;
}

void ReportCount() {
  char line[64];
  const int length = std::snprintf(line, sizeof line, "allocations of the press: %ld\n", seen);
  if (length > 0) (void)!write(STDERR_FILENO, line, static_cast<std::size_t>(length));
}

// Whether this allocation, of a kind, is the one to fail.
bool FailsNow(Kind of) {
  if (of != kind || !armed.load(std::memory_order_acquire) || !pthread_equal(pthread_self(), markerThread)) return false;
  return ++seen == failAt;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return FailsNow(Kind::kMalloc) ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) {
  return FailsNow(Kind::kMalloc) ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
  return FailsNow(Kind::kMalloc) ? nullptr : __libc_realloc(block, size);
}

}  // extern "C"

// Every plain form of operator new comes here; the aligned ones, which nothing on the way of a
// press uses, stay the standard library's. The blocks are malloc's, so its operator delete fits.
namespace {

void* Allocate(std::size_t size) {
  if (FailsNow(Kind::kNew)) throw std::bad_alloc();
  void* block = malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  return block;
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }

// Qt's own function of a mangled name, which the functions below stand in for.
void* QtOwn(const char* mangledName) {
  void* symbol = dlsym(RTLD_NEXT, mangledName);
  if (!symbol) {
    std::fprintf(stderr, "FailingAllocation: %s not found\n", mangledName);
    std::_Exit(99);
  }
  return symbol;
}

// QWidget::show(), by its mangled name: notes that the window is shown.
extern "C" void MarkerShow(void* widget) __asm__("_ZN7QWidget4showEv");

extern "C" void MarkerShow(void* widget) {
  static const auto qtOwn = reinterpret_cast<void (*)(void*)>(QtOwn("_ZN7QWidget4showEv"));
  shown = true;
  qtOwn(widget);
}

// QListWidget::isSortingEnabled() const: arms the count at its first call after the window
// is shown.
extern "C" bool MarkerIsSortingEnabled(const void* list) __asm__("_ZNK11QListWidget16isSortingEnabledEv");

extern "C" bool MarkerIsSortingEnabled(const void* list) {
  static const auto qtOwn = reinterpret_cast<bool (*)(const void*)>(QtOwn("_ZNK11QListWidget16isSortingEnabledEv"));
  if (shown && !armed.load(std::memory_order_relaxed)) {
    markerThread = pthread_self();
    armed.store(true, std::memory_order_release);
  } else if (counting && armed.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), markerThread)) {
    // TListBox::setSorted asks once per press; the next press has begun.
    static bool reported = false;
    if (!reported) ReportCount();
    reported = true;
  }
  return qtOwn(list);
}
