#include "converter/Input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 17;

constexpr std::size_t kPageBytes = 4096;

struct PageAlignedDelete {
  void operator()(char* bytes) const noexcept { ::operator delete[](bytes, std::align_val_t{kPageBytes}); }
};

bool IsStdin(const std::string& path) { return path == "-"; }

// Closes a file that this program opened, never standard input.
class FileHandle {
public:
  explicit FileHandle(const std::string& path) : fd_(IsStdin(path) ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) throw InputError(DisplayName(path), errno);
    owned_ = !IsStdin(path);
  }
  ~FileHandle() {
    if (owned_) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Fd() const noexcept { return fd_; }

private:
  int fd_;
  bool owned_ = false;
};

// Counts lines as the outline reader cuts them: CR LF, LF and CR each end one, and a last line
// without an end is one.
std::size_t OutlineLines(std::string_view text) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) ++lines;
  }
  return lines;
}

}  // namespace

InputError::InputError(std::string file, int error) : std::runtime_error(std::strerror(error)), file_(std::move(file)) {}

std::string DisplayName(const std::string& path) { return IsStdin(path) ? "<stdin>" : path; }

InputFiles::InputFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {
  if (paths_.empty()) paths_.push_back("-");
}

std::size_t InputFiles::TotalSize() const {
  std::size_t total = 0;
  for (const std::string& path : paths_) {
    struct stat status{};
    // A pipe or terminal has no size to measure against: then there is no share to show.
    if (IsStdin(path) ? ::fstat(0, &status) != 0 : ::stat(path.c_str(), &status) != 0) return 0;
    if (!S_ISREG(status.st_mode)) return 0;
    total += static_cast<std::size_t>(status.st_size);
  }
  return total;
}

void InputFiles::ReadFile(const std::string& path, std::size_t& done, std::size_t total, const ReadProgress& progress,
                          const ChunkFn& chunk) {
  const FileHandle file(path);
  // Page-aligned: the kernel copies into an aligned buffer at its full speed.
  const std::unique_ptr<char[], PageAlignedDelete> buffer(new (std::align_val_t{kPageBytes}) char[kChunkBytes]);
  for (;;) {
    const ssize_t got = ::read(file.Fd(), buffer.get(), kChunkBytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw InputError(DisplayName(path), errno);
    if (got == 0) return;
    chunk(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    done += static_cast<std::size_t>(got);
    if (progress) progress(done, total);
  }
}

std::vector<InputFiles::Part> InputFiles::ReadAll(std::string& text, const ReadProgress& progress) {
  std::vector<Part> parts;
  std::size_t done = 0;
  const std::size_t total = TotalSize();
  // Room for it all at once where the size is known: growing by doubling would copy it over.
  text.reserve(text.size() + total + paths_.size());
  for (const std::string& path : paths_) {
    const std::size_t start = text.size();
    bool ended = false;  // a NUL has ended this file's text
    ReadFile(path, done, total, progress, [&](std::string_view chunk) {
      if (ended) return;
      const std::size_t nul = chunk.find('\0');
      ended = nul != std::string_view::npos;
      text.append(chunk.substr(0, nul));
    });
    if (text.size() > start && text.back() != '\n') text.push_back('\n');
    parts.push_back({DisplayName(path), OutlineLines(std::string_view(text).substr(start))});
  }
  return parts;
}
