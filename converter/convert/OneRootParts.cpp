// A sorted file cut inside a group: where the cuts fall, the parts read side by side, and their
// texts written in order, or taken back.
#include "converter/convert/OneRootParts.h"

#include "converter/convert/GroupedRun.h"
#include "converter/convert/PartsEngine.h"
#include "converter/convert/ReopenedChildren.h"
#include "outline/CodeLines.h"
#include "outline/SegmentMatch.h"
#include "outline/WorkerPool.h"

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace pathtree::converter::grouped {

namespace {

// The parts are read on this many threads at the most: each holds a part's reading and its open
// path, and the parts read ahead of the one written wait in the writing's bounded queues.
constexpr std::size_t kMostThreads = 8;
// A cut is looked for this far into the share after its start, in windows of this size.
constexpr std::size_t kLookedThrough = std::size_t{64} << 10;
constexpr std::size_t kWindowBytes = std::size_t{16} << 10;
constexpr std::size_t kPartGivenFrom = std::size_t{64} << 10;

// Where a part begins, and the segments of the code before it.
struct Cut {
  std::size_t offset = 0;
  std::vector<std::string> before;
};

// Splits lines as the reading does, and says where two codes part.
class CodeSplitter {
public:
  explicit CodeSplitter(const CodeReading& reading) : reading_(reading), match_(reading.caseSensitive) {}

  // The segments of a line whose every segment an outline line carries as it is, as the
  // reading splits them: none where a byte of it may make one that needs a closer look.
  bool Split(std::string_view line, SegmentList& segments) const {
    const std::string_view suspects = reading_.separator.empty() ? std::string_view("\"\r") : " \t\r\n";
    if (line.find_first_of(suspects) != std::string_view::npos) return false;
    SplitAtSeparator(line, reading_.separator, segments, codePage_);
    return true;
  }
  // Whether after parts from before's path below the root and above the last segment of each
  // (a/b/c, then a/d/e): then after writes from there on, whatever was written before.
  bool PartsBelowTheRoot(const SegmentList& before, const SegmentList& after) const {
    if (before.Count() < 2 || after.Count() < 2 || !match_.Equal(before[0], after[0])) return false;
    for (std::size_t depth = 1; depth < before.Count() && depth < after.Count(); ++depth)
      if (!match_.Equal(before[depth], after[depth])) return true;
    return false;
  }

private:
  const CodeReading reading_;
  const SegmentMatch match_;
  const CodePage codePage_ = CodePage::Current();
};

// The first line that begins in [from, to) of the file whose code parts from the code of the
// line before below the root (CodeSplitter::PartsBelowTheRoot); none where there is none there.
std::optional<Cut> FindCut(int fd, std::size_t from, std::size_t to, std::size_t size, const CodeSplitter& splitter) {
  std::string text;
  std::size_t textAt = from > 0 ? from - 1 : 0;  // the byte before from, to know whether a line begins at from
  std::size_t readAt = textAt;
  bool lineKnown = false;  // whether text begins at a line's start
  SegmentList before;
  SegmentList after;
  bool hasBefore = false;
  for (;;) {
    const std::size_t kept = text.size();
    text.resize(kept + kWindowBytes);
    const ssize_t got = readAt < size ? ::pread(fd, text.data() + kept, kWindowBytes, static_cast<off_t>(readAt)) : 0;
    if (got <= 0) return std::nullopt;
    text.resize(kept + static_cast<std::size_t>(got));
    readAt += static_cast<std::size_t>(got);
    std::size_t at = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', at)) {
      const std::size_t lineAt = at;
      at = lf + 1;
      if (!lineKnown) {
        lineKnown = true;
        continue;
      }
      if (textAt + lineAt >= to) return std::nullopt;
      const std::string_view line = FirstCodeLine(std::string_view(text).substr(lineAt, lf + 1 - lineAt)).code;
      if (!splitter.Split(line, after)) {
        hasBefore = false;
        continue;
      }
      if (hasBefore && textAt + lineAt >= from && splitter.PartsBelowTheRoot(before, after)) {
        Cut cut{textAt + lineAt, {}};
        for (std::size_t depth = 0; depth < before.Count(); ++depth) cut.before.emplace_back(before[depth]);
        return cut;
      }
      std::swap(before, after);
      hasBefore = true;
    }
    text.erase(0, at);
    textAt += at;
    if (text.size() > kMaxLineBytes) return std::nullopt;
  }
}

}  // namespace

bool ConvertOneRootInParts(const Options& options, GroupOutput& output, const ReadProgress& reading,
                           std::size_t partBytes, std::size_t givenFrom, const AheadTarget* ahead) {
  const std::optional<std::size_t> fileSize = SizeOfSingleFile(options.files);
  if (!options.sorted || options.nullRecords || options.labels ||
      options.list.order != SiblingOrder::Input || !ahead || !output.WritesLines() || !fileSize ||
      *fileSize < 2 * partBytes)
    return false;
  const std::size_t size = *fileSize;
  const std::size_t shares = (size + partBytes - 1) / partBytes;
  const std::size_t threads = std::min(detail::WorkersFor(shares), kMostThreads);
  if (threads < 2) return false;
  const int fd = ::open(options.files[0].c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const CodeSplitter splitter(ReadingOf(options));
  std::vector<Cut> cuts{Cut{}};
  for (std::size_t share = 1; share < shares; ++share) {
    const std::size_t from = std::max(share * partBytes, cuts.back().offset + 1);
    if (from >= size) break;
    if (std::optional<Cut> cut = FindCut(fd, from, std::min(size, from + kLookedThrough), size, splitter))
      cuts.push_back(std::move(*cut));
  }
  ::close(fd);
  if (cuts.size() < 2) return false;

  const std::size_t budget = kConversionMemoryBudget / threads - kReadingBudget;
  // Merging, each part's children of the nodes it reopened, checked against the parts' before.
  const bool merging = options.list.Merges();
  std::vector<ReopenedAdditions> reopened(cuts.size());
  OpenChildren children(options.list.caseSensitive);
  const StreamedPartReader readPart = [&](std::size_t part, ByteSink& text) {
    PartSink sink(text);
    const std::size_t end = part + 1 < cuts.size() ? cuts[part + 1].offset : size;
    GroupedRun run(options, sink, ByteRange{cuts[part].offset, end}, budget);
    // Given often, a part's text holds little: how often changes no byte of it.
    run.GiveTextFrom(std::min(givenFrom, kPartGivenFrom));
    run.TakeOnlyPlainLines();
    if (part > 0) run.GoOnAfter(cuts[part].before);
    run.Read({});
    if (merging) {
      if (part > 0) reopened[part] = AddedToReopened(options, options.files[0], ByteRange{cuts[part].offset, end}, cuts[part].before);
      if (OutlineWriter* const writer = run.Text()) reopened[part].open = writer->Open();
    }
    run.Finish();
  };
  std::string chunk;
  const StreamedPartWriter writePart = [&](std::size_t part, const NextPiece& next) {
    for (;;) {
      try {
        if (!next(chunk)) break;
      } catch (...) {
        return false;
      }
      output.Add(chunk);
    }
    if (merging) {
      if (children.AnyComesBack(reopened[part])) return false;
      children.After(reopened[part]);
      reopened[part] = ReopenedAdditions();
    }
    if (reading) reading(part + 1 < cuts.size() ? cuts[part + 1].offset : size, size);
    return true;
  };
  const std::optional<std::size_t> written = StreamParts(cuts.size(), threads, readPart, writePart);
  if (written && *written == cuts.size()) {
    output.End();
    return true;
  }
  // What was written is taken back: the file is read as one from its start.
  if (written) {
    ahead->sink.Drop();
    ahead->mark.TakeBack();
    output.TakeBack();
  }
  return false;
}

}  // namespace pathtree::converter::grouped
