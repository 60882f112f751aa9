#pragma once
// Merging, a part cut inside a root goes on after the code before its cut without the children
// that the nodes of that code's path had before the cut: a code of the part that names one of
// them again is a branch that comes back, which the part's writer cannot see. What a part adds
// to those nodes, and the children that the open nodes have had across the parts, so that the
// writing checks each part against the parts before it as one writer checks its codes.

#include <pathtree/OutlineBuilder.h>
#include "converter/Options.h"
#include "converter/read/Input.h"
#include "outline/KeyedHash.h"
#include "outline/SegmentMatch.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pathtree::converter::grouped {

// What a part's codes did to the nodes of the code before its cut, the nodes it reopened.
struct ReopenedAdditions {
  // Each child that a reopened node took while it was open, in order: the node's depth and the
  // child's key (SegmentMatch::Key).
  std::vector<std::pair<std::size_t, std::string>> children;
  // The reopened nodes still open at the part's end: those of the depths below it.
  std::size_t stillOpen = 0;
  // The part writer's open branches at its end.
  OpenBranches open;
};

// Reads the lines of the part of file in range as the options split and compare codes; before
// are the segments of the code before its cut.
ReopenedAdditions AddedToReopened(const Options& options, const std::string& file, const ByteRange& range,
                                  const std::vector<std::string>& before);

// The children that each node of the open path has had, by key, across the parts written.
class OpenChildren {
public:
  explicit OpenChildren(bool caseSensitive) : match_(caseSensitive) {}
  // Whether a child that the part gave a reopened node is one the node had before the part.
  bool AnyComesBack(const ReopenedAdditions& part) const;
  // Goes on after the part: its reopened nodes still open keep the children they had before it.
  void After(const ReopenedAdditions& part);

private:
  std::string Key(std::string_view segment) const;

  const SegmentMatch match_;
  std::vector<detail::KeyedStringSet> children_;  // of the open node at each depth
};

}  // namespace pathtree::converter::grouped
