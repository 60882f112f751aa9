// The grouped reading: its lines and codes into the group's writer, groups begun and ended,
// and a group's text given as it grows.
#include "converter/convert/GroupedRun.h"

#include <pathtree/SegmentText.h>
#include "converter/Hints.h"
#include "converter/convert/CodeDepth.h"
#include "converter/convert/RefusedLine.h"
#include "outline/LabelledCode.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pathtree::converter::grouped {

namespace {

// Where the first line of a run of lines of a list begins that may hold a segment no outline
// line carries (FitsOutlineLine), or the run's size where none may: a segment can begin with a
// blank or a tab only at the line's start or right after the separator's bytes (which a
// character's last bytes may be too: such a line is only looked at more closely), and a CR is
// part of a segment wherever it stands but before the LF that ends a line. A blank inside a
// segment, as in "Program Files", leaves its line in the run. Read with labels, a tab anywhere
// in a code would load as the start of its label: where the label separator is not a tab, a
// line that holds one is looked at (its label separator cuts every line at its tab else).
std::size_t FirstLineMayHoldUncarried(std::string_view lines, std::string_view separator, bool tabsSuspect) {
  const auto startsSegment = [&](std::size_t at) {
    return at == 0 || lines[at - 1] == '\n' || lines.substr(0, at).ends_with(separator);
  };
  // Each search stops at the first suspect byte found before it, so that the run is read once
  // however many of its lines are suspect.
  std::size_t suspect = tabsSuspect ? std::min(lines.find('\t'), lines.size()) : lines.size();
  for (const char blank : {' ', '\t'}) {
    for (std::size_t at = lines.find(blank); at < suspect; at = lines.find(blank, at + 1))
      if (startsSegment(at)) suspect = at;
  }
  for (std::size_t at = lines.find('\r'); at < suspect; at = lines.find('\r', at + 1))
    if (at + 1 == lines.size() || lines[at + 1] != '\n') suspect = at;
  if (suspect == lines.size()) return suspect;
  const std::size_t lineEnd = lines.rfind('\n', suspect);
  return lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
}

// Where the first line of a run of lines that holds a tab begins, or the run's size where none does.
std::size_t FirstLineWithATab(std::string_view lines) {
  const std::size_t tab = lines.find('\t');
  if (tab == std::string_view::npos) return lines.size();
  const std::size_t lineEnd = lines.rfind('\n', tab);
  return lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
}

}  // namespace

std::vector<std::string> InputsOf(const Options& options) {
  return options.files.empty() ? std::vector<std::string>{"-"} : options.files;
}

CodeReading ReadingOf(const Options& options) {
  return {options.list.separator, options.list.caseSensitive, options.labels};
}

ListRefusal RootComesBack(const std::string& place, std::string_view root, const CodePage& codePage) {
  return ListRefusal(place + ": root \"" + Printable(root, codePage) +
                     "\" comes back after another; --sorted needs each root's codes together");
}

GroupedRun::GroupedRun(const Options& options, GroupSink& output, std::optional<ByteRange> part, std::size_t budget,
                       std::size_t linesBefore, std::size_t maxLineBytes)
    : options_(options), output_(output), part_(part), budget_(budget), linesBefore_(linesBefore),
      maxLineBytes_(maxLineBytes), lineEnd_(LineEndOf(RowOf(options.form))), reading_(ReadingOf(options)),
      match_(reading_.caseSensitive) {
  if (RowOf(options.form).needsUtf8) utf8_.emplace();
}

// Reads the whole input, writing each root's group as the next begins where the roots stand
// together; merging without them, the text is written by Finish. Gives the lines read.
std::size_t GroupedRun::Read(const ReadProgress& progress) {
  InputFiles input =
      part_ ? InputFiles(InputsOf(options_)[0], *part_, linesBefore_) : InputFiles(InputsOf(options_));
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
void GroupedRun::Finish() {
  if (held_) EndHeld();
  EndGroup();
}

// A run of lines in which no line holds a quote: in the window's reading, no segment needs
// checking (but for a tab, read with labels, that is a character's second byte); in a list's,
// a line whose segment may need it is read alone, and checked.
std::size_t GroupedRun::AddRun(std::string_view lines, const std::string& file, std::size_t number) {
  if (utf8_ && !utf8_->Decodes(lines)) throw FallBack();
  // Read with labels, a tab that the label separator does not cut off may stand in a code: where
  // the separator is another text, or where a tab can be a character's second byte.
  const bool tabsSuspect = reading_.labelSeparator && (*reading_.labelSeparator != "\t" ||
                                                       codePage_.CharacterRule() != CodePage::Rule::SingleBytes);
  if (reading_.separator.empty() && !tabsSuspect) return AddCarried(lines, file, number);
  std::size_t added = 0;
  while (!lines.empty()) {
    const std::string_view carried =
        lines.substr(0, reading_.separator.empty() ? FirstLineWithATab(lines)
                                                   : FirstLineMayHoldUncarried(lines, reading_.separator, tabsSuspect));
    added += AddCarried(carried, file, number + added);
    lines.remove_prefix(carried.size());
    if (lines.empty()) break;
    const CodeLine line = FirstCodeLine(lines);
    AddCode(line.code, file, number + added);
    ++added;
    lines.remove_prefix(line.next);
  }
  return added;
}

// Lines none of whose segments needs checking.
std::size_t GroupedRun::AddCarried(std::string_view lines, const std::string& file, std::size_t number) {
  if (lines.empty()) return 0;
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
std::size_t GroupedRun::SliceEnd(std::string_view lines) const noexcept {
  if (!options_.sorted || lines.size() <= givenFrom_) return lines.size();
  const std::size_t end = lines.find('\n', givenFrom_ - 1);
  return end == std::string_view::npos ? lines.size() : end + 1;
}

std::size_t GroupedRun::AddSlice(std::string_view lines, const std::string& file, std::size_t number) {
  std::size_t added = 0;
  for (;;) {
    if (held_) return added + AddHeldLines(lines, file, number + added);
    std::size_t whole = 0;
    added += AddWholeGroups(lines, file, number + added, whole);
    lines.remove_prefix(whole);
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

void GroupedRun::AddCode(std::string_view code, const std::string& file, std::size_t number) {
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

std::array<bool, 256> GroupedRun::SuspectBytes(const CodeReading& reading) {
  std::array<bool, 256> suspects{};
  for (const char c : reading.separator.empty() ? std::string_view("\"\r") : " \t\r\n")
    suspects[static_cast<unsigned char>(c)] = true;
  if (reading.labelSeparator) suspects['\t'] = true;
  return suspects;
}

std::string_view GroupedRun::CodeOf(std::string_view record) const {
  return reading_.labelSeparator ? CutLabel(record, *reading_.labelSeparator, codePage_).code : record;
}

// The group's first code whose segment no outline line carries made that segment's node,
// the first such node of the group in tree order, which the outline forms refuse once the
// group has been read. Every other form shows it, which only the tree path can.
void GroupedRun::CheckSegments(std::string_view code, const std::string& file, std::size_t number) {
  Split(CodeOf(code));
  for (std::size_t i = 0; i < segments_.Count(); ++i) {
    // Read with labels, a segment's tab would load as the start of its label.
    const bool labelled = reading_.labelSeparator.has_value();
    if (FitsOutlineLine(segments_[i]) && !(labelled && segments_[i].find('\t') != std::string_view::npos)) continue;
    if (!IsOutline(options_.form) || !options_.sorted || labelled) throw FallBack();
    if (plainOnly_) throw NotPlain();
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
void GroupedRun::NextGroup(const WatchStop& stop, const std::string& file, std::size_t line) {
  if (!options_.sorted) throw FallBack();
  if (plainOnly_) throw NotPlain();
  // A line that would not load as its node and label, or a label that comes after its node's
  // line was written, only the tree path writes.
  if (stop.reason == WatchStop::Reason::LabelComesLate || stop.reason == WatchStop::Reason::LabelUncarried)
    throw FallBack();
  if (stop.reason == WatchStop::Reason::BranchComesBack) {
    if (!options_.list.branchesTogether) throw FallBack();
    if (keptTooMuch_) {
      if (refusal_) throw ListRefusal(*refusal_);  // of a line before it
      throw ListRefusal(file + ":" + std::to_string(line) + ": branch \"" + Printable(stop.segment, codePage_) +
                        "\" comes back after another; --sorted needs each branch's codes together");
    }
    return StartHeld();
  }
  if (RootCanComeBackAfter(stop.segment)) return StartHeld();
  EndGroup();
  BeginGroup(stop.segment, file, line);
}

std::string GroupedRun::KeyOf(std::string_view root) const {
  std::string scratch;
  return std::string(match_.Key(root, scratch));
}

void GroupedRun::BeginGroup(std::string_view root, const std::string& file, std::size_t line) {
  const std::string key = KeyOf(root);
  if (roots_.Contains(key)) throw RootComesBack(file + ":" + std::to_string(line), root, codePage_);
  if (groupBegins_) groupBegins_(root, key, line);
}

OutlineWriter& GroupedRun::Writer() {
  if (!writer_) {
    // With --sorted the codes the writer takes are kept too, within a share of the budget.
    const std::size_t budget = options_.sorted ? SortedWriterBudget() : budget_;
    if (spare_) {
      writer_ = std::move(spare_);
      writer_->Reset(budget);
    } else {
      writer_ = std::make_unique<OutlineWriter>(budget, lineEnd_, reading_);
      writer_->Watch(options_.list.Merges(), options_.sorted);
      writer_->WatchOrder(options_.list.order);
    }
    giveAt_ = givenFrom_;
  }
  return *writer_;
}

// Notes a root written, to refuse it where it comes back; past the budget, the memory runs out.
void GroupedRun::NoteRoot(const std::string& key) {
  roots_.Insert(key);
  if (roots_.MemoryUsage() + KeptBudget() + kLeastWriterBudget > budget_) throw std::bad_alloc();
}

// Writes the group read so far, or refuses its segment; its root is kept, to refuse it where
// it comes back.
void GroupedRun::EndGroup() {
  if (refusal_) throw ListRefusal(*refusal_);
  kept_.clear();
  keptText_.clear();
  keptTooMuch_ = false;
  if (!writer_) return;
  std::unique_ptr<OutlineWriter> writer = std::move(writer_);
  writer->FinishInPieces([&](std::string_view piece) { GiveText(piece); });
  spare_ = std::move(writer);
  // An empty root is a root too: a code that begins with a separator has one.
  std::string root = std::move(groupRoot_);
  const bool rooted = rootRead_;
  ForgetGivenText();
  reopened_.reset();
  if (!options_.sorted || !rooted) return;
  if (root.ends_with('\r')) root.pop_back();
  // Its line may hold a label after a tab, which no segment it carries holds.
  if (reading_.labelSeparator) root.erase(std::min(root.find('\t'), root.size()));
  NoteRoot(KeyOf(root));
}

// Writes a piece of the group's text, whose first line, its root, is read on the way.
void GroupedRun::GiveText(std::string_view piece) {
  textGiven_ = true;
  if (!rootRead_) {
    const std::size_t end = piece.find('\n');
    groupRoot_.append(piece.substr(0, end));
    rootRead_ = end != std::string_view::npos;
  }
  output_.WritePiece(piece);
}

void GroupedRun::ForgetGivenText() noexcept {
  groupRoot_.clear();
  rootRead_ = false;
  textGiven_ = false;
}

// With --sorted the group's text goes out as it grows, so that only its open branches are
// held: every line written is final, once no sibling left without children can still be
// taken back (CanComeBackAfter), nor a segment is to be refused at the group's end. The codes
// kept for a HeldGroup begin again from the open branches, which is all it needs to go on.
void GroupedRun::GiveWrittenText(const std::string& file, std::size_t nextLine) {
  if (!options_.sorted || writer_->Size() < giveAt_ || refusal_ || held_) return;
  // With labels no line is final before the group ends: a later code may label its node, which
  // the tree path then writes with the group.
  if (reading_.labelSeparator) return;
  // Looking costs what the open branches hold, and so does going on from them: the next look
  // waits for at least as much text, and the text is given only where it is twice as much, so
  // that a node of many children, all of which merging keeps, costs its text's worth and is
  // held as it was before its text could be given.
  const std::size_t cost = writer_->OpenBytes();
  const auto later = [&] { giveAt_ = writer_->Size() + std::max(givenFrom_, cost); };
  if (2 * cost > writer_->Size()) return later();
  OpenBranches open = writer_->Open();
  // A root alone can come back after the next root, as a sibling can after the next sibling.
  if (open.path.size() < 2 || SiblingCanComeBack(open)) return later();
  giveAt_ = std::max(givenFrom_, cost);
  writer_->GiveWritten(open, [&](std::string_view piece) { GiveText(piece); });
  kept_.clear();
  keptText_.clear();
  keptTooMuch_ = false;
  reopened_ = Reopened{std::move(open), file, nextLine};
}

void GroupedRun::GoOnAfter(const std::vector<std::string>& code) {
  Writer().Reopen(OpenBranches{code, {}});
  textGiven_ = true;
  groupRoot_ = code.front();
  rootRead_ = true;
}

// Whether a child of an open node, other than the one on the path, can still come back.
bool GroupedRun::SiblingCanComeBack(const OpenBranches& open) const {
  for (std::size_t depth = 1; depth < open.children.size() && depth < open.path.size(); ++depth)
    for (const std::string& child : open.children[depth])
      if (CanComeBackAfter(child, open.path[depth], options_.list, folder_)) return true;
  return false;
}

}  // namespace pathtree::converter::grouped
