#include "converter/GroupedConversion.h"

#include <pathtree/OutlineBuilder.h>
#include <pathtree/PathCode.h>
#include <pathtree/SegmentText.h>
#include <pathtree/TextCompare.h>
#include "converter/NodeFeed.h"
#include "converter/OutlineLines.h"
#include "converter/Utf8Text.h"
#include "converter/WorkerThreads.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace pathtree::converter {

namespace {

// Thrown out of the reading where the list is to go the tree path.
struct FallBack {};

bool IsStdin(const std::string& path) { return path == "-"; }

bool WindowsReading(const Options& options) {
  const BuildOptions& list = options.list;
  return list.separator.empty() && !list.caseSensitive && list.order == SiblingOrder::Input && !list.reverse &&
         !options.nullRecords && !options.labels && !options.fromOutline && (list.merge || options.sorted) &&
         options.form != OutputForm::Codes;
}

bool IsOutline(OutputForm form) { return form == OutputForm::Outline || form == OutputForm::OutlineCrLf; }

bool IsRegular(int fd) {
  struct stat status{};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool IsRegular(const std::string& path) {
  struct stat status{};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<std::string> InputsOf(const Options& options) {
  return options.files.empty() ? std::vector<std::string>{"-"} : options.files;
}

bool ReadsStdin(const Options& options) {
  for (const std::string& path : InputsOf(options))
    if (IsStdin(path)) return true;
  return false;
}

// Whether every input can be read again from where it begins: files, and standard input where
// it is one.
bool Rereadable(const Options& options) {
  for (const std::string& path : InputsOf(options))
    if (IsStdin(path) ? !IsRegular(0) : !IsRegular(path)) return false;
  return true;
}

// Passes bytes on, counting them.
class CountingSink : public ByteSink {
public:
  explicit CountingSink(ByteSink& out) : out_(out) {}
  void Write(std::string_view bytes) override {
    count_ += bytes.size();
    out_.Write(bytes);
  }
  std::size_t Count() const noexcept { return count_; }

private:
  ByteSink& out_;
  std::size_t count_ = 0;
};

// Passes bytes on but for the first few, which were written already.
class SkippingSink : public ByteSink {
public:
  SkippingSink(ByteSink& out, std::size_t skip) : out_(out), skip_(skip) {}
  void Write(std::string_view bytes) override {
    const std::size_t skipped = std::min(skip_, bytes.size());
    skip_ -= skipped;
    if (skipped < bytes.size()) out_.Write(bytes.substr(skipped));
  }

private:
  ByteSink& out_;
  std::size_t skip_;
};

// Where the groups' texts go, in turn: the whole outline as it is, every other form node by node.
class GroupOutput {
public:
  GroupOutput(const Options& options, ByteSink& out, const FormMaker& makeForm)
      : options_(options), makeForm_(makeForm), counted_(out) {
    if (IsOutline(options.form) && options.maxDepth == Options().maxDepth) lines_.emplace(counted_);
  }

  // Writes a writer's text and gives its first line, the root of its first group.
  std::string Write(OutlineWriter& writer) {
    NodeFeed* const feed = lines_ ? nullptr : &Feed();
    std::string root;
    bool rootRead = false;
    writer.FinishInPieces([&](std::string_view piece) {
      if (!rootRead) {
        const std::size_t end = piece.find('\n');
        root.append(piece.substr(0, end));
        rootRead = end != std::string_view::npos;
      }
      if (feed) feed->AddOutlineText(piece);
      else lines_->Add(piece);
    });
    if (root.ends_with('\r')) root.pop_back();
    return root;
  }

  void End() {
    if (lines_) lines_->End();
    else Feed().End();
  }

  std::size_t Written() const noexcept { return counted_.Count(); }

private:
  // The form, made once, as the tree path makes it when it first writes.
  NodeFeed& Feed() {
    if (!feed_) {
      form_ = makeForm_(counted_);
      feed_.emplace(*form_, options_.maxDepth);
    }
    return *feed_;
  }

  const Options& options_;
  const FormMaker& makeForm_;
  CountingSink counted_;
  std::unique_ptr<NodeForm> form_;
  std::optional<NodeFeed> feed_;
  std::optional<OutlineLines> lines_;  // in place of the form, for the whole outline
};

// The reading of the list, or of a part of its one file, into builders.
class GroupedRun {
public:
  GroupedRun(const Options& options, GroupOutput& output, std::optional<ByteRange> part = std::nullopt,
             std::size_t budget = kConversionMemoryBudget - kReadingBudget)
      : options_(options), output_(output), part_(part), budget_(budget),
        lineEnd_(options.form == OutputForm::OutlineCrLf ? LineEnd::CrLf : LineEnd::Lf) {
    if (options.form == OutputForm::Json || options.form == OutputForm::Html) utf8_.emplace();
  }

  // Reads the whole input, writing each root's group as the next begins where the roots stand
  // together; merging without them, the text is written by Finish.
  void Read(const ReadProgress& progress) {
    InputFiles input = part_ ? InputFiles(options_.files[0], *part_) : InputFiles(InputsOf(options_));
    // In a code page of longer characters, a CR after a lead byte is that character's second byte.
    if (codePage_.CharacterRule() != CodePage::Rule::SingleBytes) input.HandOnLinesWithCrAlone();
    input.ForEachLine(
        [&](std::string_view lines, const std::string& file, std::size_t number) { return AddRun(lines, file, number); },
        [&](std::string_view code, const std::string& file, std::size_t number) { AddCode(code, file, number); },
        progress);
  }

  // Writes what is left; the output ends after it.
  void Finish() { EndGroup(); }

  // Whether a root of this run's text is one of other's, letter case ignored; before Finish.
  bool SharesARootWith(GroupedRun& other) {
    return writer_ && other.writer_ && writer_->SharesARootWith(*other.writer_);
  }

private:
  // A run of lines in which no segment needs checking.
  std::size_t AddRun(std::string_view lines, const std::string& file, std::size_t number) {
    if (utf8_ && !utf8_->Decodes(lines)) throw FallBack();
    std::size_t added = 0;
    for (;;) {
      added += Writer().AddLines(lines);
      const WatchStop stop = writer_->Stopped();  // the writer goes with its group
      if (stop.reason == WatchStop::Reason::None) return added;
      NextGroup(stop, file, number + added);
      lines.remove_prefix(stop.offset);
    }
  }

  void AddCode(std::string_view code, const std::string& file, std::size_t number) {
    if (utf8_ && !utf8_->Decodes(code)) throw FallBack();
    Writer().Add(code);
    if (const WatchStop stop = writer_->Stopped(); stop.reason != WatchStop::Reason::None) {
      NextGroup(stop, file, number);
      Writer().Add(code);
    }
    // A segment can begin with a blank, or hold a CR or an LF, only where it is quoted or a CR
    // is a character's second byte.
    if (code.find('"') != std::string_view::npos || code.find('\r') != std::string_view::npos)
      CheckSegments(code, file, number);
  }

  // The group's first code whose segment no outline line carries made that segment's node,
  // the first such node of the group in tree order, which the outline forms refuse once the
  // group has been read. Every other form shows it, which only the tree path can.
  void CheckSegments(std::string_view code, const std::string& file, std::size_t number) {
    SplitPathCode(code, segments_, codePage_);
    for (std::size_t i = 0; i < segments_.Count(); ++i) {
      if (FitsOutlineLine(segments_[i])) continue;
      if (!IsOutline(options_.form) || !options_.sorted) throw FallBack();
      if (!refusal_)
        refusal_ = file + ":" + std::to_string(number) + ": segment \"" + Printable(segments_[i], codePage_) +
                   "\" cannot stand in an outline line";
      return;
    }
  }

  // Where the writer stopped on a code: merging without the roots together, the tree path takes
  // the list; with them together, the group ends where a code begins another root, and a branch
  // or root that comes back is refused.
  void NextGroup(const WatchStop& stop, const std::string& file, std::size_t line) {
    const std::string place = file + ":" + std::to_string(line);
    if (!options_.sorted) throw FallBack();
    if (stop.reason == WatchStop::Reason::BranchComesBack) {
      if (!options_.list.branchesTogether) throw FallBack();
      throw ListRefusal(place + ": branch \"" + Printable(stop.segment, codePage_) +
                        "\" comes back after another; --sorted needs each branch's codes together");
    }
    EndGroup();
    std::string key;
    folder_.Fold(stop.segment, key);
    if (roots_.contains(key))
      throw ListRefusal(place + ": root \"" + Printable(stop.segment, codePage_) +
                        "\" comes back after another; --sorted needs each root's codes together");
  }

  OutlineWriter& Writer() {
    if (!writer_) {
      writer_ = std::make_unique<OutlineWriter>(budget_, lineEnd_);
      writer_->Watch(options_.list.merge, options_.sorted);
    }
    return *writer_;
  }

  // Writes the group read so far, or refuses its segment; its root is kept, to refuse it where
  // it comes back.
  void EndGroup() {
    if (refusal_) throw ListRefusal(*refusal_);
    if (!writer_) return;
    const std::unique_ptr<OutlineWriter> writer = std::move(writer_);
    const std::string root = output_.Write(*writer);
    if (!options_.sorted || root.empty()) return;
    std::string key;
    folder_.Fold(root, key);
    roots_.insert(std::move(key));
  }

  const Options& options_;
  GroupOutput& output_;
  const std::optional<ByteRange> part_;  // of the one file, where only a part is read
  const std::size_t budget_;             // of each builder
  const LineEnd lineEnd_;
  std::unique_ptr<OutlineWriter> writer_;  // of the group being read
  std::optional<std::string> refusal_;     // of the group being read, where it has a segment to refuse
  std::unordered_set<std::string> roots_;  // the folded roots of the groups written
  std::optional<Utf8Text> utf8_;           // for the forms in UTF-8, which refuse what does not decode
  const CodePage codePage_ = CodePage::Current();
  const CaseFolder folder_;
  SegmentList segments_;
};

// A file this large is merged in parts, on a few threads, where it can be cut between roots.
constexpr std::size_t kPartsFrom = std::size_t{4} << 20;

// Merges a large file in parts, side by side on a few threads, each part with its share of the
// budget, where it can be cut between roots: where no part stops and no root of one is a root of
// another, the merged outline of the whole is the parts' outlines one after another. Gives false,
// having written nothing, where the file is to be read as one (which meets again whatever
// stopped a part, in its order).
bool ConvertInParts(const Options& options, GroupOutput& output, const ReadProgress& reading) {
  if (options.sorted || options.files.size() != 1 || IsStdin(options.files[0])) return false;
  struct stat status{};
  if (::stat(options.files[0].c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const auto size = static_cast<std::size_t>(status.st_size);
  if (size < kPartsFrom) return false;
  const std::vector<ByteRange> ranges = PartsBetweenRoots(options.files[0], size, ThreadsFor(kMostParts));
  if (ranges.size() < 2) return false;
  const std::size_t budget = kConversionMemoryBudget / ranges.size() - kReadingBudget;
  std::vector<std::unique_ptr<GroupedRun>> runs;
  for (const ByteRange& range : ranges) runs.push_back(std::make_unique<GroupedRun>(options, output, range, budget));
  // Each part read whole is marked; the first is read where progress is shown, the others by
  // whichever thread is free, the calling one too once the first is read.
  std::vector<char> read(ranges.size(), 0);
  std::atomic<std::size_t> next{1};
  const auto readPart = [&](std::size_t part, const ReadProgress& progress) {
    try {
      runs[part]->Read(progress);
      read[part] = 1;
    } catch (...) {
    }
  };
  const auto readOthers = [&] {
    for (std::size_t part = next++; part < ranges.size(); part = next++) readPart(part, {});
  };
  {
    WorkerThreads workers(ThreadsFor(ranges.size()) - 1, readOthers);
    readPart(0, reading);
    readOthers();
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!read[i]) return false;
    for (std::size_t j = i + 1; j < runs.size(); ++j)
      if (runs[i]->SharesARootWith(*runs[j])) return false;
  }
  for (const auto& run : runs) run->Finish();
  output.End();
  return true;
}

}  // namespace

bool ConvertGrouped(const Options& options, ByteSink& out, const FormMaker& makeForm, const ReadProgress& reading,
                    const TreeConversion& byTree) {
  if (!WindowsReading(options)) return false;
  for (const std::string& path : InputsOf(options))
    if (!IsStdin(path) && !IsRegular(path)) return false;
  // Only an outline written as the input is read needs no second reading. A pipe read again
  // would have to be kept whole first, on a disk it could fill; it is read by the tree path.
  const bool streams = options.sorted && IsOutline(options.form);
  if (!streams && !Rereadable(options)) return false;
  const off_t start = ReadsStdin(options) && !streams ? ::lseek(0, 0, SEEK_CUR) : 0;
  std::size_t written = 0;
  try {
    GroupOutput output(options, out, makeForm);
    try {
      if (ConvertInParts(options, output, reading)) return true;
      GroupedRun run(options, output);
      run.Read(reading);
      run.Finish();
      output.End();
      return true;
    } catch (const FallBack&) {
      written = output.Written();
    }
  } catch (const std::bad_alloc&) {
    // Merging alone, nothing has been written yet.
    if (options.sorted) throw;
  }
  if (ReadsStdin(options) && ::lseek(0, start, SEEK_SET) != start) throw InputError(DisplayName("-"), errno);
  SkippingSink rest(out, written);
  byTree(rest);
  return true;
}

}  // namespace pathtree::converter
