#include "converter/convert/HeldGroup.h"

#include <pathtree/Errors.h>
#include <pathtree/SegmentText.h>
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

HeldGroup::HeldGroup(const BuildOptions& list, LineEnd lineEnd)
    : options_(SortedReading(list)), list_(options_), lineEnd_(lineEnd == LineEnd::CrLf ? "\r\n" : "\n") {}

bool HeldGroup::IsRoot(std::string_view root, const std::vector<std::string>& roots) const {
  return std::any_of(roots.begin(), roots.end(), [&](const std::string& other) { return list_.Same(other, root); });
}

HeldGroup::Added HeldGroup::Add(std::string_view code, const std::string& file, std::size_t line) {
  list_.Split(code, segments_);
  if (segments_.Empty()) return Added::Taken;
  if (files_.empty() || files_.back() != file) files_.push_back(file);
  const std::uint64_t origin = (std::uint64_t{files_.size() - 1} << kFileShift) | line;
  const std::string_view root = segments_[0];
  if (!current_ || !list_.Same(*current_, root)) {
    const bool held = IsRoot(root, heldRoots_);
    const bool known = IsRoot(root, roots_);
    if (known && !held) return Added::RootComesBack;
    std::vector<std::string> stillHeld = heldRoots_;
    if (current_ && !currentHasChildren_) stillHeld.push_back(*current_);
    std::erase_if(stillHeld, [&](const std::string& before) {
      return list_.Same(before, root) || !CanComeBackAfter(before, root, options_, folder_);
    });
    if (current_ && stillHeld.empty() && !held) return Added::Ends;
    heldRoots_ = std::move(stillHeld);
    current_ = std::string(root);
    currentHasChildren_ = false;
    if (!known) roots_.emplace_back(root);
  }
  currentHasChildren_ = currentHasChildren_ || segments_.Count() > 1;
  try {
    list_.AddSegments(segments_, origin);
  } catch (const EBranchComesBack& back) {
    throw ListRefusal(PlaceOf(back.Origin()) + ": branch \"" + Printable(back.Segment(), CodePage::Current()) +
                      "\" comes back after another; --sorted needs each branch's codes together");
  }
  return Added::Taken;
}

std::optional<HeldGroup::Uncarried> HeldGroup::FirstUncarried() const {
  std::optional<Uncarried> found;
  list_.Visit([&](std::uint32_t node, std::size_t, bool) {
    if (!found && !FitsOutlineLine(list_.Segment(node)))
      found = Uncarried{PlaceOf(list_.Origin(node)), std::string(list_.Segment(node))};
  });
  return found;
}

void HeldGroup::Write(const std::function<void(std::string_view)>& take) const {
  constexpr std::size_t kPieceBytes = std::size_t{64} << 10;
  std::string text;
  list_.Visit([&](std::uint32_t node, std::size_t depth, bool) {
    text.append(depth, '\t').append(list_.Segment(node)).append(lineEnd_);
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
