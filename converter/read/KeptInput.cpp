#include "converter/read/KeptInput.h"

#include "converter/read/Input.h"

#include <cerrno>
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pathtree::converter {

namespace {

// Standard input is one per process, and so is what reads on after it.
int restOfInput = -1;             // the pipe, read after descriptor 0's end
bool releasesInput = false;       // each byte of descriptor 0 let go of once read

constexpr std::size_t kCopyBytes = std::size_t{1} << 20;

[[noreturn]] void ReadFailed(int error) {
  if (error == ENOMEM || error == ENOSPC || error == EFBIG) throw std::bad_alloc();
  throw InputError(DisplayName("-"), error);
}

// Copies up to bytes from one descriptor to the other through a buffer: 0 at the end.
std::size_t Copy(int from, int to, std::size_t bytes, char* buffer) {
  ssize_t got;
  do got = ::read(from, buffer, std::min(bytes, kCopyBytes));
  while (got < 0 && errno == EINTR);
  if (got < 0) ReadFailed(errno);
  for (ssize_t at = 0; at < got;) {
    const ssize_t put = ::write(to, buffer + at, static_cast<std::size_t>(got - at));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) throw std::bad_alloc();
    at += put;
  }
  return static_cast<std::size_t>(got);
}

}  // namespace

KeptStandardInput::KeptStandardInput(std::size_t mostBytes) {
  // A memory file is a file too, which a limit on the size of files written holds to: past it
  // the system would end the program (SIGXFSZ).
  struct rlimit fileSize{};
  if (::getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != RLIM_INFINITY) {
    if (fileSize.rlim_cur == 0) return;
    mostBytes = std::min<std::size_t>(mostBytes, fileSize.rlim_cur - 1);
  }
  // Standard input closed is read as it is, and fails as it would.
  const int saved = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  if (saved < 0) return;
  const int memory = ::memfd_create("pathtree-standard-input", MFD_CLOEXEC);
  if (memory < 0) {
    ::close(saved);
    return;
  }
  saved_ = saved;
  try {
    const std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kCopyBytes);
    while (bytes_ <= mostBytes) {
      const std::size_t moved = Copy(saved_, memory, mostBytes + 1 - bytes_, buffer.get());
      if (moved == 0) break;
      bytes_ += moved;
    }
    if (::lseek(memory, 0, SEEK_SET) != 0 || ::dup2(memory, 0) != 0) ReadFailed(errno);
  } catch (...) {
    ::close(memory);
    ::close(saved_);
    throw;
  }
  ::close(memory);
  if (bytes_ > mostBytes) rest_ = restOfInput = saved_;
}

KeptStandardInput::~KeptStandardInput() {
  if (saved_ < 0) return;
  ::dup2(saved_, 0);
  ::close(saved_);
  restOfInput = -1;
  releasesInput = false;
}

void KeptStandardInput::ReadOnceMore() {
  if (::lseek(0, 0, SEEK_SET) != 0) ReadFailed(errno);
  releasesInput = true;
}

ssize_t ReadStandardInput(char* into, std::size_t bytes) {
  const ssize_t got = ::read(0, into, bytes);
  if (got > 0 && releasesInput) {
    // A hole in the memory file gives its pages back; the bytes are not read again.
    const off_t end = ::lseek(0, 0, SEEK_CUR);
    ::fallocate(0, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, end - got, got);
  }
  if (got != 0 || restOfInput < 0) return got;
  return ::read(restOfInput, into, bytes);
}

bool StandardInputHasASize() noexcept {
  struct stat status{};
  return restOfInput < 0 && ::fstat(0, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace pathtree::converter
