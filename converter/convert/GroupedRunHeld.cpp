// The grouped reading's group built apart (HeldGroup): from the codes its writer took, until
// another root begins or it hands its open branches back to a writer.
#include "converter/convert/GroupedRun.h"

#include <pathtree/SegmentText.h>
#include <pathtree/ListTree.h>
#include "converter/Hints.h"

#include <algorithm>

namespace pathtree::converter::grouped {

// Keeps the lines, or the code, that the group's writer took, for a HeldGroup to read again.
void GroupedRun::Keep(std::string_view text, const std::string& file, std::size_t line, bool code) {
  // Taking only plain lines, a group is never built apart.
  if (!options_.sorted || plainOnly_ || text.empty() || keptTooMuch_) return;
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
bool GroupedRun::RootCanComeBackAfter(std::string_view next) {
  if (keptTooMuch_) return false;
  const std::optional<std::string> root = KeptRoot();
  if (!root) return false;
  const std::size_t rootLine = root->size() + (lineEnd_ == LineEnd::CrLf ? 2 : 1);
  // A labelled root line is longer than its root: with labels the group is taken as if it held
  // its root alone, and so built apart, which the tree path then does.
  const bool rootAlone = reading_.labelSeparator || writer_->Size() == rootLine;
  return !textGiven_ && rootAlone && CanComeBackAfter(*root, next, options_.list, folder_);
}

// The root of the group's first code, as the group's writer took it.
std::optional<std::string> GroupedRun::KeptRoot() {
  for (const KeptText& kept : kept_) {
    for (std::string_view text = std::string_view(keptText_).substr(kept.begin, kept.size); !text.empty();) {
      const CodeLine code = kept.code ? CodeLine{text, text.size()} : FirstCodeLine(text);
      Split(CodeOf(code.code));
      if (!segments_.Empty()) return std::string(segments_[0]);
      text.remove_prefix(code.next);
    }
  }
  return std::nullopt;
}

// Builds the group read so far apart, from the codes its writer took.
void GroupedRun::StartHeld() {
  // A group built apart holds no labels.
  if (reading_.labelSeparator) throw FallBack();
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
      AddToHeld(text, kept.file, kept.line);
      continue;
    }
    for (std::size_t line = kept.line; !text.empty(); ++line) {
      const CodeLine code = FirstCodeLine(text);
      AddToHeld(code.code, kept.file, line);
      text.remove_prefix(code.next);
    }
  }
  kept_.clear();
  keptText_.clear();
}

// The group built apart takes the lines up to the first that begins another group, which
// goes to a writer with the lines after it, or up to where it hands its branches back to a
// writer, which takes the lines after it; gives the number of lines.
std::size_t GroupedRun::AddHeldLines(std::string_view lines, const std::string& file, std::size_t number) {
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
bool GroupedRun::AddHeld(std::string_view code, const std::string& file, std::size_t line) {
  Split(code);
  const std::string key = segments_.Empty() ? std::string() : KeyOf(segments_[0]);
  // A root that comes back is refused, as the tree path refuses it, after what was read before it.
  const bool written = !segments_.Empty() && roots_.Contains(key);
  const HeldGroup::Added added = written ? HeldGroup::Added::RootComesBack : AddToHeld(code, file, line);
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
void GroupedRun::HandBackIfDone(const std::string& file, std::size_t nextLine) {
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

// Gives a code to the group built apart. A branch that comes back is refused after a line
// before it that the outline forms refuse, as the default reading refuses that line first.
HeldGroup::Added GroupedRun::AddToHeld(std::string_view code, const std::string& file, std::size_t line) {
  try {
    return held_->Add(code, file, line);
  } catch (const ListRefusal&) {
    if (IsOutline(options_.form)) RefuseUncarried(*held_);
    throw;
  }
}

// Refuses the first line of the group built apart that holds a segment no outline line
// carries, where the form is an outline; in another form, which carries it, the tree path
// writes the group.
void GroupedRun::RefuseUncarried(const HeldGroup& held) const {
  const std::optional<HeldGroup::Uncarried> uncarried = held.FirstUncarried();
  if (!uncarried) return;
  if (!IsOutline(options_.form)) throw FallBack();
  throw ListRefusal(uncarried->place + ": segment \"" + Printable(uncarried->segment, codePage_) +
                    "\" cannot stand in an outline line" + std::string(kFormsThatCarryIt));
}

// Writes the group built apart, or refuses the first line in the input that holds a segment
// that no outline line carries, which only the tree path shows in the other forms.
// A group that goes on (in a writer) is noted at its end.
void GroupedRun::EndHeld(std::string_view goesOn, bool anyGoesOn) {
  const std::unique_ptr<HeldGroup> held = std::move(held_);
  RefuseUncarried(*held);
  held->Write([&](std::string_view piece) { output_.WritePiece(piece); });
  const std::string goesOnKey = KeyOf(goesOn);
  for (const std::string& root : held->Roots()) {
    const std::string key = KeyOf(root);
    if (!anyGoesOn || key != goesOnKey) NoteRoot(key);
  }
}

}  // namespace pathtree::converter::grouped
