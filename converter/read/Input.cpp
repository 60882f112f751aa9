#include "converter/read/Input.h"

#include "converter/read/KeptInput.h"
#include "converter/read/LocaleEncoding.h"
#include "outline/CodeBytes.h"
#include "outline/OutlineLineReader.h"
#include <pathtree/MemoryBudget.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace pathtree::converter {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 17;

constexpr std::size_t kPageBytes = 4096;

struct PageAlignedDelete {
  void operator()(char* bytes) const noexcept { ::operator delete[](bytes, std::align_val_t{kPageBytes}); }
};

bool IsStdin(const std::string& path) { return path == "-"; }

// Reads up to bytes, as many as come before the end: a pipe hands its bytes on as they were
// written, and a chunk that ended wherever a read did would make the output that a reading
// gives before a refusal (the --sorted text given as it is read) depend on the writer's timing.
// Chunks end where a file's do. ended is set where a read met the end, which a terminal gives
// only once. Gives -1 where the first read fails.
ssize_t ReadChunk(int fd, bool standardInput, char* into, std::size_t bytes, bool& ended) {
  std::size_t filled = 0;
  while (filled < bytes) {
    const ssize_t got = standardInput ? ReadStandardInput(into + filled, bytes - filled)
                                      : ::read(fd, into + filled, bytes - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return filled == 0 ? -1 : static_cast<ssize_t>(filled);
    if (got == 0) {
      ended = true;
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(filled);
}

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

// How many of a file's first bytes are a UTF-8 byte-order mark: none or all three; none yet
// known while they are fewer and begin like one, unless the file ends there.
std::optional<std::size_t> ByteOrderMarkLength(std::string_view start, bool fileEnds) {
  constexpr std::string_view kMark = "\xef\xbb\xbf";
  if (start.starts_with(kMark)) return kMark.size();
  if (!fileEnds && kMark.starts_with(start)) return std::nullopt;
  return 0;
}

}  // namespace

InputError::InputError(std::string file, int error) : std::runtime_error(std::strerror(error)), file_(std::move(file)) {}

InputError::InputError(std::string file, const std::string& why) : std::runtime_error(why), file_(std::move(file)) {}

void NulRecordsProbe::Look(std::string_view bytes, const std::string& file) {
  if (!open_) return;
  const std::string_view head = bytes.substr(0, kLookedAt - seen_);
  if (head.find('\0') != std::string_view::npos) {
    open_ = false;
    return;
  }
  lineEnd_ = lineEnd_ || head.find('\n') != std::string_view::npos;
  seen_ += head.size();
  if (seen_ == kLookedAt) End(file);
}

void NulRecordsProbe::End(const std::string& file) {
  if (open_ && lineEnd_)
    throw InputError(file, "line ends and no NUL in its first MiB; -z (--null) reads records ended by NUL");
  open_ = false;
}

std::string DisplayName(const std::string& path) { return IsStdin(path) ? "(standard input)" : path; }

InputFiles::InputFiles(std::vector<std::string> paths) : paths_(std::move(paths)), skipsByteOrderMark_(TextsAreUtf8()) {
  if (paths_.empty()) paths_.push_back("-");
}

InputFiles::InputFiles(std::string path, ByteRange range, std::size_t linesBefore)
    : paths_{std::move(path)}, range_(range), linesBefore_(linesBefore), skipsByteOrderMark_(TextsAreUtf8()) {}

InputOverBudget InputFiles::TooLong(const std::string& name, std::size_t line, bool csvRecord) const {
  const std::string size = std::to_string(maxLineBytes_ >> 20) + " MiB";
  if (csvRecord) return InputOverBudget(name, line, "CSV record longer than " + size + " (a quote that does not close?)");
  return InputOverBudget(name, line, "line longer than " + size);
}

std::size_t InputFiles::TotalSize() const {
  if (range_) return range_->end - range_->begin;
  std::size_t total = 0;
  for (const std::string& path : paths_) {
    struct stat status{};
    // A pipe or terminal has no size to measure against: then there is no share to show.
    if (IsStdin(path) ? !StandardInputHasASize() || ::fstat(0, &status) != 0 : ::stat(path.c_str(), &status) != 0)
      return 0;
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
  std::size_t at = range_ ? range_->begin : 0;
  bool markDecided = at != 0 || !skipsByteOrderMark_;
  std::size_t held = 0;  // the first bytes, while they may yet be a byte-order mark
  bool ended = false;    // a read met the end, after which none is read
  for (;;) {
    // A part of a file is read at its own place, up to its end.
    const std::size_t room = kChunkBytes - held;
    const std::size_t want = range_ ? std::min(room, range_->end - at) : room;
    ssize_t got = 0;
    if (want != 0 && !ended) {
      got = range_ ? ::pread(file.Fd(), buffer.get() + held, want, static_cast<off_t>(at))
                   : ReadChunk(file.Fd(), IsStdin(path), buffer.get() + held, want, ended);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw InputError(DisplayName(path), errno);
    }
    at += static_cast<std::size_t>(got);
    done += static_cast<std::size_t>(got);
    const std::size_t bytes = held + static_cast<std::size_t>(got);
    std::size_t skipped = 0;
    if (!markDecided) {
      const std::optional<std::size_t> mark = ByteOrderMarkLength(std::string_view(buffer.get(), bytes), got == 0);
      held = mark ? 0 : bytes;
      if (!mark) continue;
      markDecided = true;
      skipped = *mark;
    }
    const bool more = bytes == skipped || chunk(std::string_view(buffer.get() + skipped, bytes - skipped));
    if (got == 0) return;
    if (progress) progress(done, total);
    if (!more) return;
  }
}

bool InputFiles::NeedsLinesAlone(std::string_view lines) const noexcept {
  if (lines.find('"') != std::string_view::npos) return true;
  if (!crAlone_) return false;
  // A CR that ends a line with the LF after it is no part of the line.
  for (std::size_t cr = lines.find('\r'); cr != std::string_view::npos; cr = lines.find('\r', cr + 1))
    if (cr + 1 == lines.size() || lines[cr + 1] != '\n') return true;
  return false;
}

std::vector<InputFiles::FileLines> InputFiles::ReadAll(std::string& text, const ReadProgress& progress,
                                                       std::size_t maxBytes) {
  std::vector<FileLines> files;
  std::size_t done = 0;
  const std::size_t total = TotalSize();
  // Room for it all at once where the size is known: growing by doubling would copy it over.
  if (total <= maxBytes) text.reserve(std::min(maxBytes, text.size() + total + paths_.size()));
  for (const std::string& path : paths_) {
    const std::size_t start = text.size();
    // Room for bytes more, growing by half at a time; while the text moves, the old buffer and
    // the new one are both held, and together they stay within maxBytes.
    const auto makeRoom = [&](std::size_t bytes) {
      if (text.size() + bytes <= text.capacity()) return;
      const std::size_t room = maxBytes - std::min(maxBytes, text.capacity());
      if (text.size() + bytes > room)
        throw InputOverBudget(DisplayName(path), CountOutlineLineEnds(std::string_view(text).substr(start)) + 1, "out of memory");
      text.reserve(std::min(room, std::max(text.size() + bytes, text.capacity() + text.capacity() / 2)));
    };
    ReadFile(path, done, total, progress, [&](std::string_view chunk) {
      const std::size_t nul = chunk.find('\0');
      makeRoom(std::min(nul, chunk.size()));
      text.append(chunk.substr(0, nul));
      return nul == std::string_view::npos;
    });
    if (text.size() > start && text.back() != '\n') {
      makeRoom(1);
      text.push_back('\n');
    }
    files.push_back({DisplayName(path), CountOutlineLineEnds(std::string_view(text).substr(start))});
  }
  return files;
}

namespace {

// A look at the file reads this much at first, and twice as much again while the line it looks
// for runs past what it has read.
constexpr std::size_t kLookBytes = 4096;
// A cut past a share's end is looked for this far past the next share's end.
constexpr std::size_t kSearchPastShare = std::size_t{1} << 20;

// A line found by a look into the file: where it begins and its root bytes; at the file's end,
// where no line begins, the end and no root.
struct LookedLine {
  std::size_t start;
  std::optional<std::string> root;
};

// Looks at single lines of a file of codes, anywhere in it, each by a read or a few: a search
// for where the roots change reads a few dozen small windows of a file however long its groups.
class LineLooker {
public:
  LineLooker(int fd, std::size_t size, std::string_view separator, char recordEnd)
      : fd_(fd), size_(size), separator_(separator), end_(recordEnd) {}

  // The first line that begins past the line holding the byte at from; none where the file
  // cannot be read or the lines there are longer than a part holds, as no part would.
  std::optional<LookedLine> After(std::size_t from) {
    for (std::size_t want = kLookBytes; from < size_; want *= 2) {
      if (want > 2 * kPartLineBytes) return std::nullopt;
      const std::size_t count = std::min(want, size_ - from);
      buffer_.resize(count);
      const ssize_t got = ::pread(fd_, buffer_.data(), count, static_cast<off_t>(from));
      if (got <= 0) return std::nullopt;
      const std::string_view window(buffer_.data(), static_cast<std::size_t>(got));
      const std::size_t lf = window.find(end_);
      if (lf == std::string_view::npos) {
        if (from + window.size() == size_) break;  // the last line, with no end
        continue;
      }
      const std::size_t start = from + lf + 1;
      if (start == size_) break;
      const std::string_view root = RootBytesOf(window.substr(lf + 1), separator_);
      // A root that runs to the window's end may go on past it, unless the file ends there.
      if (lf + 1 + root.size() < window.size() || from + window.size() == size_)
        return LookedLine{start, std::string(root)};
    }
    return LookedLine{size_, std::nullopt};
  }

private:
  int fd_;
  std::size_t size_;
  std::string_view separator_;
  char end_;  // of a line, or of a NUL record
  std::string buffer_;
};

// The start of a line from the line after the one holding the byte at from on, and before limit,
// whose root bytes differ from those of the line before it, where the first line's root runs on
// unbroken up to it. Looks ever further ahead, in steps that double, for a line of another root,
// then halves the stretch between the two until they are lines next to each other: where each
// root's lines stand together, the line found is where the first line's group ends.
std::optional<std::size_t> SplitAfter(LineLooker& looker, std::size_t from, std::size_t limit) {
  std::optional<LookedLine> low = looker.After(from);
  if (!low || !low->root || low->start >= limit) return std::nullopt;
  const std::string root = *low->root;
  std::optional<LookedLine> high;
  for (std::size_t step = kLookBytes;; step *= 2) {
    const std::size_t at = std::min(limit, low->start + step);
    std::optional<LookedLine> ahead = looker.After(at);
    if (!ahead) return std::nullopt;
    if (ahead->root != root) {
      high = std::move(ahead);
      break;
    }
    low = std::move(ahead);
    if (at == limit) return std::nullopt;
  }
  for (;;) {
    std::optional<LookedLine> middle = looker.After(low->start + (high->start - low->start) / 2);
    if (middle && middle->start >= high->start) middle = looker.After(low->start);
    if (!middle) return std::nullopt;
    if (middle->start >= high->start) break;
    if (middle->root == root) low = std::move(middle);
    else high = std::move(middle);
  }
  if (!high->root || high->start >= limit) return std::nullopt;
  return high->start;
}

}  // namespace

std::optional<std::size_t> SizeOfSingleFile(const std::vector<std::string>& files) {
  struct stat status{};
  if (files.size() != 1 || IsStdin(files[0]) || ::stat(files[0].c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  return static_cast<std::size_t>(status.st_size);
}

std::string_view RootBytesOf(std::string_view line, std::string_view separator) {
  if (!separator.empty()) {
    while (line.starts_with(separator)) line.remove_prefix(separator.size());
    // Up to a line end too, which the window's reading takes for a blank.
    return line.substr(0, std::min(line.find(separator), line.find_first_of(std::string_view("\r\n\0", 3))));
  }
  std::size_t end = 0;
  while (end < line.size() && ClassOfByte(line[end]) == CharClass::Ordinary) ++end;
  return line.substr(0, end);
}

std::vector<std::size_t> FindSplitsBetweenRoots(const std::string& path, std::size_t size, std::size_t parts,
                                                std::string_view separator, char recordEnd) {
  std::vector<std::size_t> splits;
  // Standard input where it is a file, read at its places without moving its offset.
  const int fd = IsStdin(path) ? ::fcntl(0, F_DUPFD_CLOEXEC, 3) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return splits;
  LineLooker looker(fd, size, separator, recordEnd);
  for (std::size_t part = 1; part < parts; ++part) {
    // A root that runs past a share's end is searched past, up to the next share's end and a
    // little further.
    const std::size_t shareEnd = part + 1 < parts ? size / parts * (part + 1) : size;
    const std::size_t from = std::max(size / parts * part, splits.empty() ? 0 : splits.back());
    if (from >= shareEnd) continue;
    const std::size_t limit = std::min(size, shareEnd + kSearchPastShare);
    if (const std::optional<std::size_t> split = SplitAfter(looker, from, limit)) splits.push_back(*split);
  }
  ::close(fd);
  return splits;
}

std::vector<ByteRange> PartsBetweenRoots(const std::string& path, std::size_t size, std::size_t mostParts,
                                         std::string_view separator, char recordEnd) {
  // A part's share of the budget, besides its reading, is to hold about four times its bytes.
  const std::size_t room = kConversionMemoryBudget - std::min(kConversionMemoryBudget / 2, 4 * size);
  const std::size_t fitting = std::max<std::size_t>(2, room / (kPartReadingBudget + (std::size_t{1} << 20)));
  std::vector<ByteRange> ranges;
  std::size_t begin = 0;
  const std::size_t parts = std::max<std::size_t>(2, std::min(fitting, mostParts));
  for (const std::size_t split : FindSplitsBetweenRoots(path, size, parts, separator, recordEnd)) {
    ranges.push_back({begin, split});
    begin = split;
  }
  ranges.push_back({begin, size});
  return ranges;
}

}  // namespace pathtree::converter
