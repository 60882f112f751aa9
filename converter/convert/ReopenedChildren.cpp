// The children that a part gives the nodes it reopened, and the open nodes' children across parts.
#include "converter/convert/ReopenedChildren.h"

#include <pathtree/PathCode.h>

#include <algorithm>
#include <optional>

namespace pathtree::converter::grouped {

namespace {

// The code up to the end of its first count segments, which split as the whole code's first
// segments do: where every byte of the separator is below any later byte of a character in the
// code pages read (0x40), so that each of its bytes found is the separator's. The whole code
// where they are not, or where it has fewer segments.
std::string_view FirstSegments(std::string_view code, std::string_view separator, std::size_t count) {
  if (separator.empty() || std::any_of(separator.begin(), separator.end(),
                                       [](char c) { return static_cast<unsigned char>(c) >= 0x40; }))
    return code;
  std::size_t found = 0;
  for (std::size_t at = 0;;) {
    const std::size_t end = code.find(separator, at);
    if (end == std::string_view::npos) return code;
    if (end > at && ++found == count) return code.substr(0, end);
    at = end + separator.size();
  }
}

}  // namespace

ReopenedAdditions AddedToReopened(const Options& options, const std::string& file, const ByteRange& range,
                                  const std::vector<std::string>& before) {
  const SegmentMatch match(options.list.caseSensitive);
  const CodePage codePage = CodePage::Current();
  std::string scratch;
  const auto key = [&](std::string_view segment) { return std::string(match.Key(segment, scratch)); };
  ReopenedAdditions added;
  // The segments of the reopened nodes still open, by depth, as the code before the cut spells
  // them, and of the open node just below them, where one was opened: compared as the reading
  // compares segments, a key made only for a child taken.
  std::vector<std::string> reopened(before);
  std::optional<std::string> below;
  std::string lastFirst;  // the segments looked at of the line before
  SegmentList segments;
  InputFiles input(file, range);
  input.ForEachRecord(
      InputFiles::RecordEnd::Line,
      [&](std::string_view code, const std::string&, std::size_t) {
        // Only the segments down to the one below the reopened nodes are looked at; where they
        // are the line before's, byte for byte, the line does what that one did, nothing more.
        const std::string_view first = FirstSegments(code, options.list.separator, reopened.size() + 1);
        if (first == lastFirst) return;
        lastFirst.assign(first);
        SplitAtSeparator(first, options.list.separator, segments, codePage);
        // Another root is the part's writer's to meet.
        if (segments.Empty() || reopened.empty() || !match.Equal(segments[0], reopened[0])) return;
        std::size_t depth = 1;
        while (depth < reopened.size() && depth < segments.Count() && match.Equal(segments[depth], reopened[depth])) ++depth;
        if (depth >= segments.Count()) return;  // within the open path
        if (depth == reopened.size() && below && match.Equal(segments[depth], *below)) return;
        // The code leaves the open path at depth: the reopened node above takes a child.
        added.children.emplace_back(depth - 1, key(segments[depth]));
        reopened.resize(depth);
        below = std::string(segments[depth]);
      },
      {});
  added.stillOpen = reopened.size();
  return added;
}

std::string OpenChildren::Key(std::string_view segment) const {
  std::string scratch;
  return std::string(match_.Key(segment, scratch));
}

bool OpenChildren::AnyComesBack(const ReopenedAdditions& part) const {
  for (const auto& [depth, child] : part.children)
    if (depth < children_.size() && children_[depth].contains(child)) return true;
  return false;
}

void OpenChildren::After(const ReopenedAdditions& part) {
  const OpenBranches& open = part.open;
  std::vector<detail::KeyedStringSet> children(open.path.size());
  for (std::size_t depth = 0; depth < open.path.size(); ++depth) {
    if (depth < part.stillOpen && depth < children_.size()) children[depth] = std::move(children_[depth]);
    if (depth + 1 < open.path.size()) children[depth].insert(Key(open.path[depth + 1]));
    if (depth + 1 < open.children.size())
      for (const std::string& child : open.children[depth + 1]) children[depth].insert(Key(child));
  }
  children_ = std::move(children);
}

}  // namespace pathtree::converter::grouped
