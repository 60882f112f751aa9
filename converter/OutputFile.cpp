#include "converter/OutputFile.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pathtree::converter {

OutputFileError::OutputFileError(std::string file, int error)
    : std::runtime_error(std::strerror(error)), file_(std::move(file)) {}

namespace {

constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

// The new file, for the signal handler: it may use no memory and no lock.
char pendingFile[4096];

extern "C" void RemovePendingAndEnd(int signal) {
  if (pendingFile[0] != '\0') ::unlink(pendingFile);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void WatchSignals(const std::string& file) {
  if (file.size() >= sizeof pendingFile) return;
  std::memcpy(pendingFile, file.c_str(), file.size() + 1);
  for (const int signal : kEndingSignals) {
    struct sigaction old{};
    sigaction(signal, nullptr, &old);
    // A signal that the program was started with ignored stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action{};
    action.sa_handler = RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

void UnwatchSignals() {
  for (const int signal : kEndingSignals) {
    struct sigaction old{};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == RemovePendingAndEnd) std::signal(signal, SIG_DFL);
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
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throw OutputFileError(path, errno);
  newPath_ = pattern;
  WatchSignals(newPath_);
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
