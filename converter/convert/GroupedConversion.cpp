#include "converter/convert/GroupedConversion.h"

#include <pathtree/OutlineBuilder.h>
#include <pathtree/PathCode.h>
#include <pathtree/SegmentText.h>
#include <pathtree/TextCompare.h>
#include "converter/read/GroupStarts.h"
#include "converter/convert/CodeDepth.h"
#include "converter/convert/HeldGroup.h"
#include "converter/convert/RefusedLine.h"
#include "converter/Hints.h"
#include "converter/forms/FormTable.h"
#include "converter/forms/NodeFeed.h"
#include "converter/forms/OutlineLineWriter.h"
#include "converter/out/PartTexts.h"
#include "converter/read/Utf8Text.h"
#include "converter/convert/WrittenRoots.h"
#include "outline/KeyedHash.h"
#include "outline/SegmentMatch.h"
#include "outline/WorkerPool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pathtree::converter {

namespace {

// Thrown out of the reading where the list is to go the tree path.
struct FallBack {};

bool IsStdin(const std::string& path) { return path == "-"; }

// Whether the builder can read the list as its options say: any separator, letter case kept or
// ignored, lines or NUL records, merged or not, in any form, but siblings in the order they come
// and no labels.
bool BuilderReads(const Options& options) {
  const BuildOptions& list = options.list;
  return list.order == SiblingOrder::Input && !list.reverse && !options.labels && !options.csv && !options.fromOutline;
}

CodeReading ReadingOf(const Options& options) { return {options.list.separator, options.list.caseSensitive}; }

// Whether some line of a run of lines of a list may hold a segment that no outline line carries:
// one that begins with a blank or a tab, or holds a CR (the lines hold no LF).
bool MayHoldUncarried(std::string_view lines) {
  if (std::memchr(lines.data(), ' ', lines.size()) || std::memchr(lines.data(), '\t', lines.size())) return true;
  for (const char* cr = lines.data(); (cr = static_cast<const char*>(std::memchr(cr, '\r', lines.data() + lines.size() - cr)));) {
    if (++cr == lines.data() + lines.size() || *cr != '\n') return true;
  }
  return false;
}

bool IsOutline(OutputForm form) { return RowOf(form).writesOutlineText; }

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

// Where a reading writes its groups' outline text, piece by piece.
class GroupSink {
public:
  virtual ~GroupSink() = default;
  virtual void WritePiece(std::string_view piece) = 0;
};

// Where the groups' texts go, in turn: the whole outline as it is, every other form node by node.
class GroupOutput : public GroupSink {
public:
  GroupOutput(const Options& options, ByteSink& out, const FormMaker& makeForm)
      : options_(options), makeForm_(makeForm), counted_(out) {
    if (IsOutline(options.form) && options.maxDepth == Options().maxDepth) lines_.emplace(counted_);
  }

  void WritePiece(std::string_view piece) override { Add(piece); }

  // The next piece of the outline text.
  void Add(std::string_view piece) {
    const std::size_t skipped = std::min(skip_, piece.size());
    skip_ -= skipped;
    piece.remove_prefix(skipped);
    if (piece.empty()) return;
    if (lines_) lines_->Add(piece);
    else Feed().AddOutlineText(piece);
  }

  // The next bytes of outline text are left out: they were given already.
  void Skip(std::size_t bytes) noexcept { skip_ = bytes; }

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
  std::optional<OutlineLineWriter> lines_;  // in place of the form, for the whole outline
  std::size_t skip_ = 0;
};

// The groups' texts of a part of the list, one after another into a sink of its own.
class PartSink : public GroupSink {
public:
  explicit PartSink(ByteSink& out) : out_(out) {}
  void WritePiece(std::string_view piece) override {
    out_.Write(piece);
    written_ += piece.size();
  }
  std::size_t Written() const noexcept { return written_; }

private:
  ByteSink& out_;
  std::size_t written_ = 0;
};

ListRefusal RootComesBack(const std::string& place, std::string_view root, const CodePage& codePage) {
  return ListRefusal(place + ": root \"" + Printable(root, codePage) +
                     "\" comes back after another; --sorted needs each root's codes together");
}

// The reading of the list, or of a part of its one file, into builders.
class GroupedRun {
public:
  // A part is read as if it were the file, its lines numbered on from linesBefore, and holding
  // lines of up to maxLineBytes.
  GroupedRun(const Options& options, GroupSink& output, std::optional<ByteRange> part = std::nullopt,
             std::size_t budget = kConversionMemoryBudget - kReadingBudget, std::size_t linesBefore = 0,
             std::size_t maxLineBytes = kMaxLineBytes)
      : options_(options), output_(output), part_(part), budget_(budget), linesBefore_(linesBefore),
        maxLineBytes_(maxLineBytes), lineEnd_(LineEndOf(RowOf(options.form))),
        reading_(ReadingOf(options)), match_(reading_.caseSensitive) {
    if (RowOf(options.form).needsUtf8) utf8_.emplace();
  }

  // The keys of the roots of groups written before this reading's (SegmentMatch::Key): each is
  // refused where it comes back. Before Read.
  void KnowRoots(WrittenRoots roots) { roots_ = std::move(roots); }
  // With --sorted, a group's text goes out once this much has been written since (see
  // GiveWrittenText). Before Read.
  void GiveTextFrom(std::size_t bytes) noexcept { givenFrom_ = bytes; }
  // Calls begins(root, key, line) where a group after the first begins, before its text is
  // written: its root as written and its key, and the line of its first code.
  using GroupBegins = std::function<void(std::string_view root, const std::string& key, std::size_t line)>;
  void OnGroupBegins(GroupBegins begins) { groupBegins_ = std::move(begins); }

  // Reads the whole input, writing each root's group as the next begins where the roots stand
  // together; merging without them, the text is written by Finish. Gives the lines read.
  std::size_t Read(const ReadProgress& progress) {
    InputFiles input =
        part_ ? InputFiles(options_.files[0], *part_, linesBefore_) : InputFiles(InputsOf(options_));
    input.HoldLinesUpTo(maxLineBytes_);
    // In a code page of longer characters, a CR after a lead byte is that character's second byte.
    if (codePage_.CharacterRule() != CodePage::Rule::SingleBytes) input.HandOnLinesWithCrAlone();
    if (options_.nullRecords)
      return input.ForEachRecord(
          InputFiles::RecordEnd::Nul,
          [&](std::string_view code, const std::string& file, std::size_t number) { AddCode(code, file, number); },
          progress);
    return input.ForEachLine(
        [&](std::string_view lines, const std::string& file, std::size_t number) { return AddRun(lines, file, number); },
        [&](std::string_view code, const std::string& file, std::size_t number) { AddCode(code, file, number); },
        progress);
  }

  // Writes what is left; the output ends after it.
  void Finish() {
    if (held_) EndHeld();
    EndGroup();
  }

  // The keys of the roots of the groups written, those known before included; after Finish.
  WrittenRoots TakeRoots() { return std::move(roots_); }

  // Whether a root of this run's text is one of other's, as the reading compares them; before
  // Finish.
  bool SharesARootWith(GroupedRun& other) {
    return writer_ && other.writer_ && writer_->SharesARootWith(*other.writer_);
  }

private:
  // A run of lines in which no line holds a quote: in the window's reading, no segment needs
  // checking; in a list's, the lines are checked one by one where one may need it.
  std::size_t AddRun(std::string_view lines, const std::string& file, std::size_t number) {
    if (utf8_ && !utf8_->Decodes(lines)) throw FallBack();
    if (!reading_.separator.empty() && MayHoldUncarried(lines)) return AddEachLine(lines, file, number);
    if (WritesCodesDeeperThanTheirLimit()) {
      try {
        CheckCodeDepth(lines, file, number, codePage_, segments_, reading_.separator);
      } catch (const RefusedLine& refused) {
        throw ListRefusal(refused.Message());
      }
    }
    std::size_t added = 0;
    while (!lines.empty()) {
      const std::string_view slice = lines.substr(0, SliceEnd(lines));
      added += AddSlice(slice, file, number + added);
      lines.remove_prefix(slice.size());
    }
    return added;
  }

  // With --sorted, the lines are given to the writer in slices of about the bytes after which
  // a group's text is given, so that it is given that often.
  std::size_t SliceEnd(std::string_view lines) const noexcept {
    if (!options_.sorted || lines.size() <= givenFrom_) return lines.size();
    const std::size_t end = lines.find('\n', givenFrom_ - 1);
    return end == std::string_view::npos ? lines.size() : end + 1;
  }

  std::size_t AddSlice(std::string_view lines, const std::string& file, std::size_t number) {
    std::size_t added = 0;
    for (;;) {
      if (held_) return added + AddHeldLines(lines, file, number + added);
      const std::size_t first = number + added;
      added += Writer().AddLines(lines);
      const WatchStop stop = writer_->Stopped();  // the writer goes with its group
      if (stop.reason == WatchStop::Reason::None) {
        Keep(lines, file, first, false);
        GiveWrittenText(file, number + added);
        return added;
      }
      Keep(lines.substr(0, stop.offset), file, first, false);
      NextGroup(stop, file, number + added);
      lines.remove_prefix(stop.offset);
    }
  }

  std::size_t AddEachLine(std::string_view lines, const std::string& file, std::size_t number) {
    std::size_t added = 0;
    for (; !lines.empty(); ++added) {
      const CodeLine line = FirstCodeLine(lines);
      AddCode(line.code, file, number + added);
      lines.remove_prefix(line.next);
    }
    return added;
  }

  // Whether the form is --codes and -L lets it show more levels than it writes: only a code at
  // least that long can have more.
  bool WritesCodesDeeperThanTheirLimit() const noexcept {
    return options_.form == OutputForm::Codes && options_.maxDepth > kMostCodeLevels;
  }

  void AddCode(std::string_view code, const std::string& file, std::size_t number) {
    if (utf8_ && !utf8_->Decodes(code)) throw FallBack();
    if (WritesCodesDeeperThanTheirLimit() && code.size() >= kMostCodeLevels) {
      Split(code);
      if (segments_.Count() > kMostCodeLevels)
        throw ListRefusal(file + ":" + std::to_string(number) + ": " +
                          TooDeepText("code", Printable(code, codePage_), segments_.Count()));
    }
    if (held_ && !AddHeld(code, file, number)) return;
    Writer().Add(code);
    // Copied only where it stopped: the writer goes with its group.
    if (writer_->Stopped().reason != WatchStop::Reason::None) {
      const WatchStop stop = writer_->Stopped();
      NextGroup(stop, file, number);
      if (held_ && !AddHeld(code, file, number)) return;
      Writer().Add(code);
    }
    Keep(code, file, number, true);
    if (std::any_of(code.begin(), code.end(), [&](char c) { return suspects_[static_cast<unsigned char>(c)]; }))
      CheckSegments(code, file, number);
    // Once the code's segments are known to be carried.
    GiveWrittenText(file, number + 1);
  }

  // The bytes of a code that may make a segment no outline line carries: in the window's reading
  // a segment can begin with a blank, or hold a CR or an LF, only where it is quoted or a CR is a
  // character's second byte; in a list's, blanks, tabs, CRs and the LFs of NUL records are text.
  static std::array<bool, 256> SuspectBytes(const CodeReading& reading) {
    std::array<bool, 256> suspects{};
    for (const char c : reading.separator.empty() ? std::string_view("\"\r") : " \t\r\n")
      suspects[static_cast<unsigned char>(c)] = true;
    return suspects;
  }

  // The group's first code whose segment no outline line carries made that segment's node,
  // the first such node of the group in tree order, which the outline forms refuse once the
  // group has been read. Every other form shows it, which only the tree path can.
  void CheckSegments(std::string_view code, const std::string& file, std::size_t number) {
    Split(code);
    for (std::size_t i = 0; i < segments_.Count(); ++i) {
      if (FitsOutlineLine(segments_[i])) continue;
      if (!IsOutline(options_.form) || !options_.sorted) throw FallBack();
      if (!refusal_)
        refusal_ = file + ":" + std::to_string(number) + ": segment \"" + Printable(segments_[i], codePage_) +
                   "\" cannot stand in an outline line" + std::string(kFormsThatCarryIt);
      return;
    }
  }

  // Where the writer stopped on a code: merging without the roots together, the tree path takes
  // the list; with them together, the group ends where a code begins another root, and a branch
  // or root that comes back is refused.
  // A group that goes back to a sibling it left, as a list sorted by its bytes can, is built
  // apart (HeldGroup), which takes back only the siblings that can come back.
  void NextGroup(const WatchStop& stop, const std::string& file, std::size_t line) {
    if (!options_.sorted) throw FallBack();
    if (stop.reason == WatchStop::Reason::BranchComesBack) {
      if (!options_.list.branchesTogether) throw FallBack();
      if (keptTooMuch_)
        throw ListRefusal(file + ":" + std::to_string(line) + ": branch \"" + Printable(stop.segment, codePage_) +
                          "\" comes back after another; --sorted needs each branch's codes together");
      return StartHeld();
    }
    if (RootCanComeBackAfter(stop.segment)) return StartHeld();
    EndGroup();
    BeginGroup(stop.segment, file, line);
  }

  void Split(std::string_view code) { SplitAtSeparator(code, reading_.separator, segments_, codePage_); }
  std::string KeyOf(std::string_view root) const {
    std::string scratch;
    return std::string(match_.Key(root, scratch));
  }

  void BeginGroup(std::string_view root, const std::string& file, std::size_t line) {
    const std::string key = KeyOf(root);
    if (roots_.Contains(key)) throw RootComesBack(file + ":" + std::to_string(line), root, codePage_);
    if (groupBegins_) groupBegins_(root, key, line);
  }

  // Keeps the lines, or the code, that the group's writer took, for a HeldGroup to read again.
  void Keep(std::string_view text, const std::string& file, std::size_t line, bool code) {
    if (!options_.sorted || text.empty() || keptTooMuch_) return;
    // A group of more codes than that is not built apart: what would come back is refused.
    if (keptText_.size() + text.size() > KeptBudget() / 2) {  // its capacity may be twice its size
      keptTooMuch_ = true;
      kept_.clear();
      keptText_.clear();
      return;
    }
    kept_.push_back({keptText_.size(), text.size(), file, line, code});
    keptText_.append(text);
  }

  // Whether the group's root had no children and can still come back after this root.
  bool RootCanComeBackAfter(std::string_view next) {
    if (keptTooMuch_) return false;
    const std::optional<std::string> root = KeptRoot();
    if (!root) return false;
    const std::size_t rootLine = root->size() + (lineEnd_ == LineEnd::CrLf ? 2 : 1);
    return !textGiven_ && writer_->Size() == rootLine && CanComeBackAfter(*root, next, options_.list, folder_);
  }

  // The root of the group's first code, as the group's writer took it.
  std::optional<std::string> KeptRoot() {
    for (const KeptText& kept : kept_) {
      for (std::string_view text = std::string_view(keptText_).substr(kept.begin, kept.size); !text.empty();) {
        const CodeLine code = kept.code ? CodeLine{text, text.size()} : FirstCodeLine(text);
        Split(code.code);
        if (!segments_.Empty()) return std::string(segments_[0]);
        text.remove_prefix(code.next);
      }
    }
    return std::nullopt;
  }

  // Builds the group read so far apart, from the codes its writer took.
  void StartHeld() {
    held_ = std::make_unique<HeldGroup>(options_.list, lineEnd_);
    heldSinceLooked_ = 0;
    heldLookedAt_ = 0;
    if (reopened_) held_->Reopen(reopened_->branches, reopened_->file, reopened_->line);
    reopened_.reset();
    writer_.reset();
    ForgetGivenText();
    refusal_.reset();
    for (const KeptText& kept : kept_) {
      std::string_view text = std::string_view(keptText_).substr(kept.begin, kept.size);
      // The group's own codes, of its one root, are all taken.
      if (kept.code) {
        held_->Add(text, kept.file, kept.line);
        continue;
      }
      for (std::size_t line = kept.line; !text.empty(); ++line) {
        const CodeLine code = FirstCodeLine(text);
        held_->Add(code.code, kept.file, line);
        text.remove_prefix(code.next);
      }
    }
    kept_.clear();
    keptText_.clear();
  }

  // The group built apart takes the lines up to the first that begins another group, which
  // goes to a writer with the lines after it, or up to where it hands its branches back to a
  // writer, which takes the lines after it; gives the number of lines.
  std::size_t AddHeldLines(std::string_view lines, const std::string& file, std::size_t number) {
    std::size_t added = 0;
    for (; !lines.empty(); ++added) {
      const CodeLine code = FirstCodeLine(lines);
      if (AddHeld(code.code, file, number + added)) return added + AddRun(lines, file, number + added);
      lines.remove_prefix(code.next);
      // Handed back to a writer, which takes the lines after it.
      if (!held_) return added + 1 + AddRun(lines, file, number + added + 1);
    }
    return added;
  }

  // Gives the code to the group built apart: false where it took it; where the code begins
  // another group, that group ends, and true.
  bool AddHeld(std::string_view code, const std::string& file, std::size_t line) {
    Split(code);
    const std::string key = segments_.Empty() ? std::string() : KeyOf(segments_[0]);
    // A root that comes back is refused, as the tree path refuses it, after what was read before it.
    const bool written = !segments_.Empty() && roots_.Contains(key);
    const HeldGroup::Added added = written ? HeldGroup::Added::RootComesBack : held_->Add(code, file, line);
    if (added == HeldGroup::Added::Taken) {
      HandBackIfDone(file, line + 1);
      return false;
    }
    const std::string root(segments_[0]);
    EndHeld();
    if (added == HeldGroup::Added::RootComesBack) throw RootComesBack(file + ":" + std::to_string(line), root, codePage_);
    BeginGroup(root, file, line);
    return true;
  }

  // Now and then, so that looking costs a share of what the group holds: where the group built
  // apart can go on in a writer (HeldGroup::HandBack), its text is written and a writer reopens
  // its branches, and is taken for the held group's codes on, from the line of the next code.
  void HandBackIfDone(const std::string& file, std::size_t nextLine) {
    if (++heldSinceLooked_ < std::max<std::size_t>(kHeldLookedFrom, heldLookedAt_ / 2)) return;
    heldSinceLooked_ = 0;
    heldLookedAt_ = held_->Count();
    std::optional<OpenBranches> open = held_->HandBack();
    if (!open) return;
    EndHeld(open->path.front(), true);
    Writer().Reopen(*open);
    textGiven_ = true;
    groupRoot_ = open->path.front();
    rootRead_ = true;
    reopened_ = Reopened{std::move(*open), file, nextLine};
  }
  static constexpr std::size_t kHeldLookedFrom = 16;
  std::size_t heldSinceLooked_ = 0;
  std::size_t heldLookedAt_ = 0;

  // Writes the group built apart, or refuses its first segment in tree order that no outline
  // line carries, which only the tree path shows in the other forms.
  // A group that goes on (in a writer) is noted at its end.
  void EndHeld(std::string_view goesOn = {}, bool anyGoesOn = false) {
    const std::unique_ptr<HeldGroup> held = std::move(held_);
    if (const std::optional<HeldGroup::Uncarried> uncarried = held->FirstUncarried()) {
      if (!IsOutline(options_.form)) throw FallBack();
      throw ListRefusal(uncarried->place + ": segment \"" + Printable(uncarried->segment, codePage_) +
                        "\" cannot stand in an outline line" + std::string(kFormsThatCarryIt));
    }
    held->Write([&](std::string_view piece) { output_.WritePiece(piece); });
    const std::string goesOnKey = KeyOf(goesOn);
    for (const std::string& root : held->Roots()) {
      const std::string key = KeyOf(root);
      if (!anyGoesOn || key != goesOnKey) NoteRoot(key);
    }
  }

  OutlineWriter& Writer() {
    if (!writer_) {
      // With --sorted the codes the writer takes are kept too, within a share of the budget.
      writer_ = std::make_unique<OutlineWriter>(options_.sorted ? SortedWriterBudget() : budget_, lineEnd_, reading_);
      writer_->Watch(options_.list.merge, options_.sorted);
    }
    return *writer_;
  }

  // With --sorted the writer shares the budget with the codes kept for a HeldGroup and the roots
  // written.
  std::size_t SortedWriterBudget() const noexcept { return budget_ - KeptBudget() - roots_.MemoryUsage(); }

  // Notes a root written, to refuse it where it comes back; past the budget, the memory runs out.
  void NoteRoot(const std::string& key) {
    roots_.Insert(key);
    if (roots_.MemoryUsage() + KeptBudget() + kLeastWriterBudget > budget_) throw std::bad_alloc();
  }
  static constexpr std::size_t kLeastWriterBudget = std::size_t{1} << 20;

  // Writes the group read so far, or refuses its segment; its root is kept, to refuse it where
  // it comes back.
  void EndGroup() {
    if (refusal_) throw ListRefusal(*refusal_);
    kept_.clear();
    keptText_.clear();
    keptTooMuch_ = false;
    if (!writer_) return;
    const std::unique_ptr<OutlineWriter> writer = std::move(writer_);
    writer->FinishInPieces([&](std::string_view piece) { GiveText(piece); });
    // An empty root is a root too: a code that begins with a separator has one.
    std::string root = std::move(groupRoot_);
    const bool rooted = rootRead_;
    ForgetGivenText();
    reopened_.reset();
    if (!options_.sorted || !rooted) return;
    if (root.ends_with('\r')) root.pop_back();
    NoteRoot(KeyOf(root));
  }

  // Writes a piece of the group's text, whose first line, its root, is read on the way.
  void GiveText(std::string_view piece) {
    textGiven_ = true;
    if (!rootRead_) {
      const std::size_t end = piece.find('\n');
      groupRoot_.append(piece.substr(0, end));
      rootRead_ = end != std::string_view::npos;
    }
    output_.WritePiece(piece);
  }
  void ForgetGivenText() noexcept {
    groupRoot_.clear();
    rootRead_ = false;
    textGiven_ = false;
  }

  // With --sorted the group's text goes out as it grows, so that only its open branches are
  // held: every line written is final, once no sibling left without children can still be
  // taken back (CanComeBackAfter), nor a segment is to be refused at the group's end. The codes
  // kept for a HeldGroup begin again from the open branches, which is all it needs to go on.
  void GiveWrittenText(const std::string& file, std::size_t nextLine) {
    if (!options_.sorted || writer_->Size() < givenFrom_ || refusal_ || held_) return;
    OpenBranches open = writer_->Open();
    // A root alone can come back after the next root, as a sibling can after the next sibling.
    if (open.path.size() < 2 || SiblingCanComeBack(open)) return;
    writer_->GiveWritten([&](std::string_view piece) { GiveText(piece); });
    kept_.clear();
    keptText_.clear();
    keptTooMuch_ = false;
    reopened_ = Reopened{std::move(open), file, nextLine};
  }

  // Whether a child of an open node, other than the one on the path, can still come back.
  bool SiblingCanComeBack(const OpenBranches& open) const {
    for (std::size_t depth = 1; depth < open.children.size() && depth < open.path.size(); ++depth)
      for (const std::string& child : open.children[depth])
        if (CanComeBackAfter(child, open.path[depth], options_.list, folder_)) return true;
    return false;
  }

  const Options& options_;
  GroupSink& output_;
  const std::optional<ByteRange> part_;  // of the one file, where only a part is read
  const std::size_t budget_;             // of each builder
  const std::size_t linesBefore_;        // of the file, before the part
  const std::size_t maxLineBytes_;
  GroupBegins groupBegins_;
  const LineEnd lineEnd_;
  const CodeReading reading_;
  const SegmentMatch match_;               // of the reading: which roots are the same
  const std::array<bool, 256> suspects_ = SuspectBytes(reading_);
  std::unique_ptr<OutlineWriter> writer_;  // of the group being read
  std::unique_ptr<HeldGroup> held_;        // in its place, for a group that goes back to a sibling
  // With --sorted, what the group's writer took, to be read again by a HeldGroup.
  struct KeptText {
    std::size_t begin;
    std::size_t size;
    std::string file;
    std::size_t line;
    bool code;  // one code, else lines
  };
  std::vector<KeptText> kept_;
  std::string keptText_;
  bool keptTooMuch_ = false;  // the group's codes passed KeptBudget, and are kept no more
  std::size_t KeptBudget() const noexcept { return std::min(kMostKeptBytes, budget_ / 8); }
  static constexpr std::size_t kMostKeptBytes = std::size_t{64} << 20;
  std::optional<std::string> refusal_;     // of the group being read, where it has a segment to refuse
  // Of the group's text given so far: its first line, whether it was read whole, and whether any was given.
  std::string groupRoot_;
  bool rootRead_ = false;
  bool textGiven_ = false;
  // The branches open when the group's text was last given, from which a HeldGroup goes on,
  // and the place of the code after.
  struct Reopened {
    OpenBranches branches;
    std::string file;
    std::size_t line;
  };
  std::optional<Reopened> reopened_;
  std::size_t givenFrom_ = kGivenFromBytes;
  WrittenRoots roots_;  // the keys of the roots of the groups written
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
  const std::optional<std::size_t> fileSize = SizeOfSingleFile(options.files);
  if (options.sorted || !fileSize || *fileSize < kPartsFrom) return false;
  const std::size_t size = *fileSize;
  const std::vector<ByteRange> ranges = PartsBetweenRoots(options.files[0], size, detail::WorkersFor(kMostParts),
                                                          options.list.separator, options.nullRecords ? '\0' : '\n');
  if (ranges.size() < 2) return false;
  const std::size_t budget = PartBuilderBudget(ranges.size());
  std::vector<std::unique_ptr<GroupedRun>> runs;
  for (const ByteRange& range : ranges)
    runs.push_back(std::make_unique<GroupedRun>(options, output, range, budget, 0, kPartLineBytes));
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
  detail::WorkerPool(detail::WorkersFor(ranges.size())).Run([&](std::size_t worker) {
    if (worker == 0) readPart(0, reading);
    for (std::size_t part = next++; part < ranges.size(); part = next++) readPart(part, {});
  });
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!read[i]) return false;
    for (std::size_t j = i + 1; j < runs.size(); ++j)
      if (runs[i]->SharesARootWith(*runs[j])) return false;
  }
  for (const auto& run : runs) run->Finish();
  output.End();
  return true;
}

// A sorted list is converted on this many threads at the most: each holds a root's group at a
// time, which bounds the memory.
constexpr std::size_t kMostSortedThreads = 6;
// The parts' texts go to the writing in chunks of this size (in buffers of twice it): a few of
// the part being written wait, and of all later parts together as many as let the threads that
// read them run ahead while a group's text, which comes whole at the group's end, is written.
constexpr std::size_t kSortedChunkBytes = std::size_t{64} << 10;
constexpr std::size_t kSortedAheadOfTaken = 4;
constexpr std::size_t kSortedAheadOfOthers = 48;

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
bool WritePart(PartTexts& texts, PartGroups& groups, std::size_t part, const WrittenRoots& roots,
               const std::string& file, std::size_t linesBefore, GroupOutput& output, std::size_t& taken) {
  const CodePage codePage = CodePage::Current();
  std::string chunk;
  for (;;) {
    try {
      if (!texts.Next(part, chunk)) return true;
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

// Converts a large file whose roots stand together in parts cut between groups, read side by
// side on a few threads, each group into its part's text, while the calling thread writes the
// texts in order. A root that comes back from an earlier part is refused as the reading of the
// whole file refuses it; a part whose reading failed, or ran out of its share of the budget, is
// read again from its start with the rest of the file, on this thread, on from what was written
// of it. Gives false, having written nothing, where the file is not to be cut.
bool ConvertSortedInParts(const Options& options, GroupOutput& output, const ReadProgress& reading,
                          std::size_t partBytes, std::size_t givenFrom) {
  const std::optional<std::size_t> fileSize = SizeOfSingleFile(options.files);
  if (!options.sorted || options.nullRecords || !fileSize || *fileSize < 2 * partBytes) return false;
  const std::string& path = options.files[0];
  const std::size_t size = *fileSize;
  SortedParts parts(path, size, partBytes, ReadingOf(options));
  if (!parts.Opened()) return false;
  const std::size_t threads = std::min(detail::WorkersFor(parts.Count()), kMostSortedThreads);
  if (threads < 2) return false;
  const std::size_t budget = kConversionMemoryBudget / threads - kReadingBudget;
  PartTexts texts(parts.Count(), kSortedChunkBytes, kSortedAheadOfTaken, kSortedAheadOfOthers);
  PartGroups groups(parts.Count());
  std::atomic<std::size_t> next{0};
  const std::function<void(std::size_t)> readParts = [&](std::size_t) {
    for (std::size_t part = next++; part < parts.Count(); part = next++) {
      try {
        PartSink sink(texts.SinkOf(part));
        GroupedRun run(options, sink, parts.RangeOf(part), budget);
        run.GiveTextFrom(givenFrom);
        run.OnGroupBegins([&](std::string_view root, const std::string& key, std::size_t line) {
          groups.Begins(part, {sink.Written(), std::string(root), key, line});
        });
        groups.Lines(part) = run.Read({});
        run.Finish();
        groups.Roots(part) = run.TakeRoots();
        texts.Finish(part);
      } catch (const PartTexts::Abandoned&) {
        texts.Fail(part, nullptr);
      } catch (...) {
        texts.Fail(part, std::current_exception());
      }
    }
  };
  detail::WorkerPool workers(threads + 1);
  if (workers.Count() == 1) return false;
  workers.Start(readParts);

  const std::string file = DisplayName(path);
  WrittenRoots roots;  // of the parts written
  std::size_t linesBefore = 0;
  std::size_t part = 0;
  std::size_t taken = 0;  // of the part's text, written
  try {
    for (; part < parts.Count(); ++part) {
      // A part's first group begins where the part does.
      const GroupStart start = parts.StartOf(part);
      const ByteRange range = parts.RangeOf(part);
      if (part > 0 && range.begin < range.end && roots.Contains(start.key))
        throw RootComesBack(file + ":" + std::to_string(linesBefore + 1), start.root, CodePage::Current());
      taken = 0;
      if (!WritePart(texts, groups, part, roots, file, linesBefore, output, taken)) break;
      roots.Merge(groups.Roots(part));
      groups.Roots(part) = WrittenRoots();
      linesBefore += groups.Lines(part);
      if (reading) reading(range.end, size);
    }
  } catch (...) {
    texts.Abandon();
    throw;
  }
  texts.Abandon();
  workers.Wait();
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

}  // namespace

bool ConvertGrouped(const Options& options, ByteSink& out, const FormMaker& makeForm, const ReadProgress& reading,
                    const TreeConversion& byTree, std::size_t sortedPartBytes, std::size_t givenFrom) {
  if (!BuilderReads(options)) return false;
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
      if (ConvertSortedInParts(options, output, reading, sortedPartBytes, givenFrom)) return true;
      if (ConvertInParts(options, output, reading)) return true;
      GroupedRun run(options, output);
      run.GiveTextFrom(givenFrom);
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
