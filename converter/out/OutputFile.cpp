#include "converter/out/OutputFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pathtree::converter {

OutputFileError::OutputFileError(std::string file, int error)
    : std::runtime_error(std::strerror(error)), file_(std::move(file)) {}

namespace {

// Whether a signal's default action ends the process and a handler may catch it: all but
// those whose default is to be ignored, to stop or to go on, and SIGKILL and SIGSTOP. The
// real-time signals end it too; those that the C library keeps for itself refuse a handler.
bool EndsTheProcess(int signal) {
  switch (signal) {
    case SIGKILL: case SIGSTOP: case SIGCHLD: case SIGCONT: case SIGTSTP: case SIGTTIN: case SIGTTOU:
    case SIGURG: case SIGWINCH:
      return false;
    default:
      return true;
  }
}

// The new file, for the signal handler: it may use no memory and no lock.
char pendingFile[4096];

// Removes the new file, then ends the program by the same signal at its default action, so that
// its exit status stays the signal's. The signal is blocked while this runs: raised again, it is
// delivered once the handler returns. Calls only functions safe in a signal handler.
extern "C" void RemovePendingAndEnd(int signal) {
  if (pendingFile[0] != '\0') ::unlink(pendingFile);
  struct sigaction byDefault{};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  ::raise(signal);
}

void WatchSignals(const std::string& file) {
  if (file.size() >= sizeof pendingFile) return;
  std::memcpy(pendingFile, file.c_str(), file.size() + 1);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!EndsTheProcess(signal)) continue;
    struct sigaction old{};
    if (::sigaction(signal, nullptr, &old) != 0) continue;
    // A signal that the program was started with ignored stays ignored, and one that another
    // part of the process handles (a sanitizer's, a debugger's) keeps its handler.
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action{};
    action.sa_handler = RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

// Holds back, while it lasts, the signals that WatchSignals handles.
class BlockedSignals {
public:
  BlockedSignals() {
    sigset_t block;
    sigemptyset(&block);
    for (int signal = 1; signal < NSIG; ++signal)
      if (EndsTheProcess(signal)) sigaddset(&block, signal);
    ::pthread_sigmask(SIG_BLOCK, &block, &before_);
  }
  ~BlockedSignals() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

private:
  sigset_t before_;
};

void UnwatchSignals() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!EndsTheProcess(signal)) continue;
    struct sigaction old{};
    if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0) continue;
    if (old.sa_handler != RemovePendingAndEnd) continue;
    struct sigaction byDefault{};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
  }
  pendingFile[0] = '\0';
}

// The file that writing to path writes: the one a symbolic link names, where it is one.
std::string Target(const std::string& path) {
  struct stat status{};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool ReplacesAFile(const std::string& path) {
  struct stat status{};
  return ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

FileInPlace::FileInPlace(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0) throw OutputFileError(path, errno);
}

FileInPlace::~FileInPlace() {
  if (fd_ >= 0) ::close(fd_);
}

void FileInPlace::Commit() {
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw OutputFileError(path_, errno);
}

ReplacingFile::ReplacingFile(const std::string& path) : path_(Target(path)) {
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  // A name of its own length, not the target's: beside a name as long as the folder allows
  // (NAME_MAX), a name derived from it would be too long.
  std::string pattern = folder + ".pathtree-outline.XXXXXX";
  {
    // A signal that comes between the file's making and the handlers' finds them there.
    const BlockedSignals blocked;
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) throw OutputFileError(path, errno);
    newPath_ = pattern;
    WatchSignals(newPath_);
  }
  struct stat old{};
  if (::stat(path_.c_str(), &old) == 0) {
    // The owner where the program may give it (as root); the permissions in any case.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
      // Owned by the user who runs the program, where it may not give the file away.
    }
    ::fchmod(fd_, old.st_mode & 07777);
  } else {
    ::fchmod(fd_, NewFileMode());
  }
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!newPath_.empty()) ::unlink(newPath_.c_str());
  UnwatchSignals();
}

void ReplacingFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw OutputFileError(path_, errno);
  if (::rename(newPath_.c_str(), path_.c_str()) != 0) throw OutputFileError(path_, errno);
  newPath_.clear();
  UnwatchSignals();
}

}  // namespace pathtree::converter
