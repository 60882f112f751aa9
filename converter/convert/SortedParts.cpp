// A large sorted file read in parts: where each part begins, the parts' groups handed on, and
// the parts' texts written in order.
#include "converter/convert/SortedParts.h"

#include "converter/convert/GroupedRun.h"
#include "converter/convert/PartsEngine.h"
#include "converter/read/GroupStarts.h"
#include "outline/WorkerPool.h"

#include <deque>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace pathtree::converter::grouped {

namespace {

// A sorted list is converted on this many threads at the most: each holds a root's group at a
// time and a part's reading, which bounds the memory (a list of millions of roots, whose written
// roots the writing holds too, stays within 32 MB so).
constexpr std::size_t kMostSortedThreads = 4;
// The shares after the first in which a group must begin for a file to be read in parts.
constexpr std::size_t kSharesLookedThrough = 4;

// The parts a file is cut into, each of about partBytes: part k from the first group start
// that FindGroupStart finds in its share of the file, or the next part's start where its share
// has none, up to the next part's start; the first from the file's start. Searched once each, by
// whichever thread asks first.
class SortedParts {
public:
  SortedParts(const std::string& path, std::size_t size, std::size_t partBytes, CodeReading reading)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), size_(size), partBytes_(partBytes), reading_(std::move(reading)),
        shares_((size + partBytes - 1) / partBytes), searched_(shares_), found_(shares_) {}
  ~SortedParts() {
    if (fd_ >= 0) ::close(fd_);
  }
  SortedParts(const SortedParts&) = delete;
  SortedParts& operator=(const SortedParts&) = delete;

  bool Opened() const noexcept { return fd_ >= 0; }
  // Whether a group begins in one of the shares after the first, up to shares of them.
  bool GroupBeginsWithin(std::size_t shares) {
    for (std::size_t share = 1; share < shares_ && share <= shares; ++share)
      if (FoundIn(share)) return true;
    return false;
  }
  std::size_t Count() const noexcept { return shares_; }

  // Where the part begins, and the root of its first group (after the first part); the end of
  // the file, with no root, past the last part.
  GroupStart StartOf(std::size_t part) {
    for (std::size_t share = part; share < shares_; ++share)
      if (const std::optional<GroupStart>& start = FoundIn(share)) return *start;
    return {size_, {}, {}};
  }
  ByteRange RangeOf(std::size_t part) { return {StartOf(part).offset, StartOf(part + 1).offset}; }

private:
  const std::optional<GroupStart>& FoundIn(std::size_t share) {
    std::call_once(searched_[share], [&] {
      if (share == 0) found_[0] = GroupStart{};
      else found_[share] = FindGroupStart(fd_, share * partBytes_, (share + 1) * partBytes_, size_, reading_, codePage_);
    });
    return found_[share];
  }

  const int fd_;
  const std::size_t size_;
  const std::size_t partBytes_;
  const CodeReading reading_;
  const std::size_t shares_;
  std::vector<std::once_flag> searched_;
  std::vector<std::optional<GroupStart>> found_;
  const CodePage codePage_ = CodePage::Current();
};

// Where a group after a part's first begins: in the part's text, and in its lines.
struct PartGroup {
  std::size_t textAt;
  std::string root;
  std::string key;
  std::size_t line;
};

// What the threads that read the parts hand on besides the texts: each part's groups as they
// begin, until the writing has checked them, and once it is read, its lines and roots.
class PartGroups {
public:
  explicit PartGroups(std::size_t parts) : groups_(parts), lines_(parts, 0), roots_(parts) {}

  void Begins(std::size_t part, PartGroup group) {
    const std::lock_guard lock(mutex_);
    groups_[part].push_back(std::move(group));
  }
  // The part's first group (after its first) not yet checked, where it has begun.
  std::optional<PartGroup> Next(std::size_t part) {
    const std::lock_guard lock(mutex_);
    if (groups_[part].empty()) return std::nullopt;
    return groups_[part].front();
  }
  // The part's group that Next gave is checked.
  void Checked(std::size_t part) {
    const std::lock_guard lock(mutex_);
    groups_[part].pop_front();
  }
  // Written before the part's text is finished, read after it was taken whole.
  std::size_t& Lines(std::size_t part) { return lines_[part]; }
  WrittenRoots& Roots(std::size_t part) { return roots_[part]; }

private:
  std::mutex mutex_;
  std::vector<std::deque<PartGroup>> groups_;
  std::vector<std::size_t> lines_;
  std::vector<WrittenRoots> roots_;
};

// Writes a part's text to output as its thread hands it on, each group after the part's first
// once its root is known to be none of roots (those of the parts before), and gives true; where
// one is, refuses it at its line (of the file, after linesBefore), as the reading of the whole
// file refuses it, after the text before it. Gives false where the part's reading failed, having
// counted in taken what was written of its text.
bool WritePart(const NextPiece& next, PartGroups& groups, std::size_t part, const WrittenRoots& roots,
               const std::string& file, std::size_t linesBefore, GroupOutput& output, std::size_t& taken) {
  const CodePage codePage = CodePage::Current();
  std::string chunk;
  for (;;) {
    try {
      if (!next(chunk)) return true;
    } catch (...) {
      return false;
    }
    const std::size_t end = taken + chunk.size();
    for (std::optional<PartGroup> begun; (begun = groups.Next(part)) && begun->textAt < end; groups.Checked(part)) {
      if (!roots.Contains(begun->key)) continue;
      output.Add(std::string_view(chunk).substr(0, begun->textAt - taken));
      throw RootComesBack(file + ":" + std::to_string(linesBefore + begun->line), begun->root, codePage);
    }
    output.Add(chunk);
    taken = end;
  }
}

}  // namespace

bool ConvertSortedInParts(const Options& options, GroupOutput& output, const ReadProgress& reading,
                          std::size_t partBytes, std::size_t givenFrom) {
  const std::optional<std::size_t> fileSize = SizeOfSingleFile(options.files);
  // A labelled line's root is not looked for where a part may begin.
  if (!options.sorted || options.nullRecords || options.labels || !fileSize || *fileSize < 2 * partBytes) return false;
  const std::string& path = options.files[0];
  const std::size_t size = *fileSize;
  SortedParts parts(path, size, partBytes, ReadingOf(options));
  if (!parts.Opened()) return false;
  // A file whose first group is long, as a list under one root is, is read as one: its parts'
  // ends would be looked for through the whole group before the first part is read.
  if (!parts.GroupBeginsWithin(kSharesLookedThrough)) return false;
  const std::size_t threads = std::min(detail::WorkersFor(parts.Count()), kMostSortedThreads);
  if (threads < 2) return false;
  const std::size_t budget = kConversionMemoryBudget / threads - kReadingBudget;
  PartGroups groups(parts.Count());
  const StreamedPartReader readPart = [&](std::size_t part, ByteSink& text) {
    PartSink sink(text);
    GroupedRun run(options, sink, parts.RangeOf(part), budget);
    run.GiveTextFrom(givenFrom);
    // Only a group whose key does not pass every key of the part before it can be a root of
    // an earlier part, where every earlier key is before the part's first (see below).
    run.OnGroupBegins([&, highest = parts.StartOf(part).key](std::string_view root, const std::string& key,
                                                               std::size_t line) mutable {
      if (key > highest) highest = key;
      else groups.Begins(part, {sink.Written(), std::string(root), key, line});
    });
    groups.Lines(part) = run.Read({});
    run.Finish();
    groups.Roots(part) = run.TakeRoots();
  };

  const std::string file = DisplayName(path);
  WrittenRoots roots;  // of the parts written
  std::size_t linesBefore = 0;
  std::size_t taken = 0;  // of the part's text, written
  const StreamedPartWriter writePart = [&](std::size_t part, const NextPiece& next) {
    // A part's first group begins where the part does.
    const GroupStart start = parts.StartOf(part);
    const ByteRange range = parts.RangeOf(part);
    taken = 0;
    if (part > 0 && range.begin < range.end && roots.Contains(start.key))
      throw RootComesBack(file + ":" + std::to_string(linesBefore + 1), start.root, CodePage::Current());
    // Where a key of an earlier part is not before the part's first, the groups of the part
    // that were not handed on are not known to be new: the rest is read here, as one.
    if (part > 0 && range.begin < range.end && !roots.AllBefore(start.key)) return false;
    if (!WritePart(next, groups, part, roots, file, linesBefore, output, taken)) return false;
    roots.Merge(groups.Roots(part));
    groups.Roots(part) = WrittenRoots();
    linesBefore += groups.Lines(part);
    if (reading) reading(range.end, size);
    return true;
  };
  const std::optional<std::size_t> written = StreamParts(parts.Count(), threads, readPart, writePart);
  if (!written) return false;
  const std::size_t part = *written;
  if (part < parts.Count()) {
    const std::size_t begin = parts.StartOf(part).offset;
    GroupedRun run(options, output, ByteRange{begin, size}, kConversionMemoryBudget - kReadingBudget, linesBefore);
    run.GiveTextFrom(givenFrom);
    run.KnowRoots(std::move(roots));
    output.Skip(taken);
    run.Read([&](std::size_t done, std::size_t) {
      if (reading) reading(begin + done, size);
    });
    run.Finish();
  }
  output.End();
  return true;
}

}  // namespace pathtree::converter::grouped
