#include "converter/out/WritingAhead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pathtree::converter {

std::optional<TakeBackMark> TakeBackMark::Of(int fd) {
  struct stat status{};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  // Appended to, the file may grow under another writer; sealed, it may refuse to shrink (every
  // file of tmpfs bears the seal that forbids more seals, which forbids nothing of this).
  const int flags = ::fcntl(fd, F_GETFL);
  const int seals = ::fcntl(fd, F_GET_SEALS);
  if (flags < 0 || (flags & O_APPEND) != 0 || (seals > 0 && (seals & ~F_SEAL_SEAL) != 0)) return std::nullopt;
  // Written over in place, its old bytes could not be given back.
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  if (start != status.st_size) return std::nullopt;
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return std::nullopt;
  return TakeBackMark(fd, start);
}

void TakeBackMark::TakeBack() const {
  if (::ftruncate(fd_, start_) != 0 || ::lseek(fd_, start_, SEEK_SET) != start_) throw WriteError(errno);
}

void WritingAhead::Start(std::size_t parts) { done_.assign(parts, 0); }

void WritingAhead::Built(std::size_t part, bool failed) {
  {
    const std::lock_guard lock(mutex_);
    done_[part] = failed ? 2 : 1;
  }
  built_.notify_one();
}

void WritingAhead::WriteAsBuilt(const ShowText& show, const std::function<void()>& waiting) {
  bool writing = true;
  for (std::size_t part = 0; part < done_.size(); ++part) {
    std::unique_lock lock(mutex_);
    while (done_[part] == 0) {
      lock.unlock();
      waiting();
      lock.lock();
      if (done_[part] == 0) built_.wait(lock);
    }
    const bool failed = done_[part] == 2;
    lock.unlock();
    if (!writing) continue;
    // A failure to write is told only once the checks have passed, as it would have been.
    try {
      shown_ = shown_ || !failed;
      writing = !failed && show(part, write_);
    } catch (...) {
      writeFailure_ = std::current_exception();
      writing = false;
    }
    if (writing) ++written_;
  }
}

void WritingAhead::Keep() {
  if (writeFailure_) std::rethrow_exception(writeFailure_);
}

void WritingAhead::TakeBack() {
  out_.Drop();
  if (shown_) mark_.TakeBack();
  shown_ = false;
  written_ = 0;
  writeFailure_ = nullptr;
}

}  // namespace pathtree::converter
