// The grouped reading's runs of whole groups: a list of many small roots' groups costs what its
// lines cost, not a writer made, finished and reset for each root.
#include "converter/convert/GroupedRun.h"

#include "outline/CodeLines.h"

#include <new>

namespace pathtree::converter::grouped {

namespace {

constexpr std::size_t kMostWholeBytes = std::size_t{64} << 10;

}  // namespace

std::size_t GroupedRun::AddWholeGroups(std::string_view lines, const std::string& file, std::size_t number,
                                       std::size_t& bytes) {
  bytes = 0;
  // Only where a group begins with nothing of it read, kept or given; a labelled line's root is
  // not looked for here.
  if (!options_.sorted || plainOnly_ || reading_.labelSeparator || writer_ || held_ || refusal_ || textGiven_ ||
      reopened_ || !kept_.empty())
    return 0;
  std::size_t groups = FindWholeGroups(lines);
  if (groups == 0) return 0;
  try {
    groups = MakeWholeText(lines, groups);
  } catch (const std::bad_alloc&) {
    return 0;  // the groups' own writers are held to the budget as each is
  }
  if (groups == 0) return 0;
  // Each group's text goes out as EndGroup gives it, the group's beginning told before.
  for (std::size_t group = 0; group < groups; ++group) {
    const WholeGroup& whole = wholeGroups_[group];
    if (group > 0 && groupBegins_) groupBegins_(whole.root, whole.key, number + whole.line);
    const std::size_t end = group + 1 < groups ? wholeGroups_[group + 1].textAt : wholeText_.size();
    output_.WritePiece(std::string_view(wholeText_).substr(whole.textAt, end - whole.textAt));
    NoteRoot(whole.key);
  }
  const WholeGroup& next = wholeGroups_[groups];
  BeginGroup(next.root, file, number + next.line);
  bytes = next.at;
  return next.line;
}

std::size_t GroupedRun::FindWholeGroups(std::string_view lines) {
  std::size_t found = 0;
  const auto note = [&](std::size_t at, std::size_t line) {
    if (wholeGroups_.size() <= found) wholeGroups_.resize(found + 1);
    WholeGroup& group = wholeGroups_[found++];
    group.at = at;
    group.line = line;
    group.root.assign(segments_[0]);
    std::string scratch;
    group.key.assign(match_.Key(segments_[0], scratch));
  };
  // A line whose root bytes are those of the line before has its root: only the others are split.
  std::string_view rootBytes;
  std::size_t line = 0;
  for (std::size_t at = 0; at < lines.size(); ++line) {
    const CodeLine code = FirstCodeLine(lines.substr(at));
    const std::string_view bytes = RootBytesOf(code.code, reading_.separator);
    if (found == 0 || bytes.empty() || bytes != rootBytes) {
      Split(code.code);
      if (!segments_.Empty()) {
        rootBytes = bytes;
        std::string scratch;
        const std::string_view key = match_.Key(segments_[0], scratch);
        if (found == 0 || key != wholeGroups_[found - 1].key) {
          // A root alone can come back after the next (RootCanComeBackAfter): its group is read
          // by its own writer, and so is one whose root comes back or stands out of order.
          // A run ends after a few pages of lines, so that its writer and text stay small.
          const bool whole = segments_.Count() > 1 && (found == 0 || (at < kMostWholeBytes &&
                                                                       key > wholeGroups_[found - 1].key &&
                                                                       !roots_.Contains(key)));
          if (found == 0 && !whole) return 0;
          note(at, line);
          if (!whole) return found - 1;
        }
      }
    }
    at += code.next;
  }
  // The last group may go on in the next lines: it ends the run.
  return found < 2 ? 0 : found - 1;
}

std::size_t GroupedRun::MakeWholeText(std::string_view lines, std::size_t groups) {
  const std::size_t budget = SortedWriterBudget();
  if (!wholeWriter_) {
    wholeWriter_ = std::make_unique<OutlineWriter>(budget, lineEnd_, reading_);
    wholeWriter_->Watch(options_.list.Merges(), false);
    wholeWriter_->WatchOrder(options_.list.order);
  }
  for (;;) {
    wholeWriter_->Reset(budget);
    std::size_t group = 0;
    for (; group < groups; ++group) {
      WholeGroup& whole = wholeGroups_[group];
      whole.textAt = wholeWriter_->Size();
      wholeWriter_->AddLines(lines.substr(whole.at, wholeGroups_[group + 1].at - whole.at));
      // A branch that comes back, merging: the groups before it are made again without it.
      if (wholeWriter_->Stopped().reason != WatchStop::Reason::None) break;
    }
    if (group < groups) {
      groups = group;
      if (groups == 0) return 0;
      continue;
    }
    // Each group found is one root of the writer's, as it splits and compares them.
    if (wholeWriter_->Roots() != groups) return 0;
    const std::size_t size = wholeWriter_->Size();
    wholeText_.clear();
    wholeWriter_->FinishInPieces([&](std::string_view piece) { wholeText_.append(piece); });
    return wholeText_.size() == size ? groups : 0;
  }
}

}  // namespace pathtree::converter::grouped
