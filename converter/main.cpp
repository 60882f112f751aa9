// pathtree-outline: path codes, one a line, into an outline text or a tree, on the command line.

#include "converter/Converter.h"

#include <clocale>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr std::string_view kOutOfMemory = "pathtree-outline: out of memory\n";

[[noreturn]] void EndForWantOfMemory() {
  // Nothing is left to report a failed write with.
  [[maybe_unused]] const ssize_t wrote = ::write(2, kOutOfMemory.data(), kOutOfMemory.size());
  ::_exit(pathtree::converter::kExitFailure);
}

std::terminate_handler defaultTerminate = nullptr;

// Raising an exception takes memory too, and where even the runtime's reserve for it could not
// be had, the runtime ends the program through terminate with no exception in flight: with no
// memory left either, that is a lack of memory the program could not get as far as telling of.
void OnTerminate() {
  if (!std::current_exception()) {
    void* probe = std::malloc(256);
    if (probe == nullptr) EndForWantOfMemory();
    std::free(probe);
  }
  defaultTerminate();
}

}  // namespace

int main(int argc, char* argv[]) {
  defaultTerminate = std::set_terminate(OnTerminate);
  // Comparisons with letter case ignored and the lead bytes of a code page follow the user's
  // locale, as in the window.
  std::setlocale(LC_ALL, "");
#ifdef __GLIBC__
  // The outline grows in blocks of a quarter megabyte; from the heap, grown 16 MiB at a time,
  // they cost no mapping each, which the parts of a large file would also wait for in turn.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
  // Each thread would otherwise get an arena of its own, each reserving 64 MiB of address space
  // however little it holds, so that a small list on many threads failed under a limit on
  // address space (ulimit -v) that the same list's default reading keeps far below. The threads
  // allocate little while they work, and share two arenas as fast.
  mallopt(M_ARENA_MAX, 2);
#endif
  // SIGPIPE is left as the program was started with it: at its default a closed pipe ends the
  // program quietly, as it ends every filter; where it was ignored, the failed write is reported.
  try {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return pathtree::converter::RunConverter(arguments, 1, 2);
  } catch (const std::bad_alloc&) {
    EndForWantOfMemory();
  }
}
