/*
 * Gathers codes into a ListTree and writes them out as tab-indented outline text, for groups in
 * which an earlier sibling or root can be gone back to. Codes arrive split in segments_, and
 * AddSplit decides from the roots seen so far whether each joins the group, ends it or is refused.
 * Each code added also updates openPath_, from which HandBack tells whether plain line-by-line
 * writing could take over. Reopen does the reverse: it must come before the first Add, and the
 * nodes it rebuilds are counted so that Write skips them.
 */
#include "converter/convert/HeldGroup.h"

#include <pathtree/Errors.h>
#include <pathtree/SegmentText.h>
#include "converter/convert/FirstRefusal.h"
#include "converter/convert/ListConversion.h"

#include <algorithm>

namespace pathtree::converter {

namespace {

// A code's origin holds its file's number above its line's.
constexpr int kFileShift = 40;

// Merged, each branch's codes stand together, as --sorted says.
BuildOptions SortedReading(BuildOptions options) {
  options.branchesTogether = options.merge;
  return options;
}

}  // namespace

// options_ is declared before list_, so the list is built from the adjusted options. lineEnd_
// views a string literal, which outlives the group.
HeldGroup::HeldGroup(const BuildOptions& list, LineEnd lineEnd)
    : options_(SortedReading(list)), list_(options_), lineEnd_(lineEnd == LineEnd::CrLf ? "\r\n" : "\n") {}

bool HeldGroup::IsRoot(std::string_view root, const std::vector<std::string>& roots) const {
  return std::any_of(roots.begin(), roots.end(), [&](const std::string& other) { return list_.Same(other, root); });
}

HeldGroup::Added HeldGroup::Add(std::string_view code, const std::string& file, std::size_t line) {
  list_.Split(code, segments_);
  return AddSplit(file, line);
}

HeldGroup::Added HeldGroup::AddSplit(const std::string& file, std::size_t line) {
  if (segments_.Empty()) return Added::Taken;
  if (files_.empty() || files_.back() != file) files_.push_back(file);
  const std::uint64_t origin = (std::uint64_t{files_.size() - 1} << kFileShift) | line;
  const std::string_view root = segments_[0];
  if (!current_ || !list_.Same(*current_, root)) {
    const bool held = IsRoot(root, heldRoots_);
    const bool known = IsRoot(root, roots_);
    if (known && !held) return Added::RootComesBack;
    // Worked out on a copy, so that a code answered with Ends leaves the held roots as they were.
    std::vector<std::string> stillHeld = heldRoots_;
    if (current_ && !currentHasChildren_) stillHeld.push_back(*current_);
    std::erase_if(stillHeld, [&](const std::string& before) {
      return list_.Same(before, root) || !CanComeBackAfter(before, root, options_, folder_);
    });
    // A return to a held root does not end the group, even when no other root stays held: after
    // lib and lib.so, lib/x goes back to lib.
    if (current_ && stillHeld.empty() && !held) return Added::Ends;
    heldRoots_ = std::move(stillHeld);
    current_ = std::string(root);
    currentHasChildren_ = false;
    if (!known) roots_.emplace_back(root);
  }
  currentHasChildren_ = currentHasChildren_ || segments_.Count() > 1;
  try {
    list_.AddSegments(segments_, origin);
    Opens();
  } catch (const EBranchComesBack& back) {
    throw ListRefusal(PlaceOf(back.Origin()) + ": branch \"" + Printable(back.Segment(), CodePage::Current()) +
                      "\" comes back after another; --sorted needs each branch's codes together");
  }
  return Added::Taken;
}

void HeldGroup::Reopen(const OpenBranches& open, const std::string& file, std::size_t line) {
  if (open.path.empty()) return;
  // Each node's children before the one on the path, in the order they were written, so that
  // the reopened lines come first in tree order.
  const auto add = [&](std::size_t depth, const std::string& last) {
    segments_.Clear();
    std::size_t bytes = last.size();
    for (std::size_t at = 0; at < depth; ++at) bytes += open.path[at].size();
    char* to = segments_.BeginWrite(bytes);
    for (std::size_t at = 0; at <= depth; ++at) {
      const std::string& segment = at < depth ? open.path[at] : last;
      to = std::copy(segment.begin(), segment.end(), to);
      segments_.CloseSegmentAt(to);
    }
    AddSplit(file, line);
  };
  // With path a/b/c, x beside b and y beside c, this adds a/x, a/b/y and then a/b/c. Depth 0 is
  // skipped, so every code has the same root.
  for (std::size_t depth = 1; depth < open.children.size() && depth < open.path.size(); ++depth)
    for (const std::string& child : open.children[depth]) add(depth, child);
  // Added last, the full path becomes openPath_ again.
  add(open.path.size() - 1, open.path.back());
  reopenedLines_ = 0;
  // Counts nodes, not codes: the shared a and b of that example count once, giving five lines.
  list_.Visit([&](std::uint32_t, std::size_t, bool) { ++reopenedLines_; });
}

// A code that is the open path's start, letter case ignored, leaves it open; any other opens its own.
void HeldGroup::Opens() {
  bool within = segments_.Count() <= openPath_.size();
  for (std::size_t depth = 0; within && depth < segments_.Count(); ++depth)
    within = list_.Same(segments_[depth], openPath_[depth]);
  if (within) return;
  openPath_.clear();
  for (std::size_t depth = 0; depth < segments_.Count(); ++depth) openPath_.emplace_back(segments_[depth]);
}

std::optional<OpenBranches> HeldGroup::HandBack() const {
  if (!heldRoots_.empty() || openPath_.empty()) return std::nullopt;
  OpenBranches open{openPath_, std::vector<std::vector<std::string>>(options_.merge ? openPath_.size() : 0)};
  bool can = true;
  std::size_t onPath = 0;      // the depths whose node being visited is the open path's
  std::size_t pathSeen = 0;    // the depths whose open path's node was visited
  list_.Visit([&](std::uint32_t node, std::size_t depth, bool) {
    if (!can) return;
    // Coming back up to a shallower depth drops the deeper matches. With path a/b, a child of a's
    // earlier child x has depth 2 while onPath is 1, so it is passed over.
    onPath = std::min(onPath, depth);
    if (onPath < depth) return;  // below a node off the path
    const std::string_view segment = list_.Segment(node);
    if (depth < openPath_.size() && list_.Same(segment, openPath_[depth])) {
      onPath = depth + 1;
      pathSeen = std::max(pathSeen, depth + 1);
      return;
    }
    // A sibling after the path's node, or one that can still come back after it.
    if (pathSeen > depth || depth >= openPath_.size()) can = false;
    else if (options_.merge && depth > 0 && CanComeBackAfter(segment, openPath_[depth], options_, folder_)) can = false;
    else if (options_.merge && depth > 0) open.children[depth].emplace_back(segment);
  });
  if (!can || pathSeen < openPath_.size()) return std::nullopt;
  return open;
}

std::optional<HeldGroup::Uncarried> HeldGroup::FirstUncarried() const {
  FirstRefusal refusal;
  // Tree order can differ from input order once a branch is taken back, so every node is looked
  // at.
  list_.Visit([&](std::uint32_t node, std::size_t, bool) {
    if (!FitsOutlineLine(list_.Segment(node))) refusal.Offer(list_.Origin(node), node);
  });
  const std::optional<FirstRefusal::Found>& first = refusal.First();
  if (!first) return std::nullopt;
  return Uncarried{PlaceOf(first->origin), std::string(list_.Segment(first->node))};
}

void HeldGroup::Write(const std::function<void(std::string_view)>& take) const {
  constexpr std::size_t kPieceBytes = std::size_t{64} << 10;
  std::string text;
  std::size_t left = reopenedLines_;
  list_.Visit([&](std::uint32_t node, std::size_t depth, bool) {
    if (left > 0) {
      --left;
      return;
    }
    text.append(depth, '\t').append(list_.Segment(node)).append(lineEnd_);
    // A piece can run past 64 KiB by part of a line, as lines are not split. The text is cleared
    // after the call, so take must use it before returning.
    if (text.size() < kPieceBytes) return;
    take(text);
    text.clear();
  });
  if (!text.empty()) take(text);
}

std::string HeldGroup::PlaceOf(std::uint64_t origin) const {
  return files_[static_cast<std::size_t>(origin >> kFileShift)] + ":" +
         std::to_string(origin & ((std::uint64_t{1} << kFileShift) - 1));
}

}  // namespace pathtree::converter
