#pragma once
// How two siblings compare in a sorted order of a list's tree.

#include <pathtree/ListTree.h>

#include <string_view>

namespace pathtree::detail {

// Gives <0, 0 or >0 as a sorts before, with or after b among siblings in this order (not
// Input): by the order, then, where it finds them equal, by their bytes. Name compares by
// strcoll under the current LC_COLLATE.
int CompareSiblings(std::string_view a, std::string_view b, SiblingOrder order);

// The same order for one who compares many siblings under one locale: what CompareSiblings asks
// of the locale (whether it collates by bytes) is asked once, when it is made.
class SiblingComparison {
public:
  explicit SiblingComparison(SiblingOrder order);
  // Whether a sorts before b, CompareSiblings(a, b, order) < 0; by their bytes at hand, as a
  // builder asks it of each line it writes.
  bool Before(std::string_view a, std::string_view b) const { return byBytes_ ? a < b : Compare(a, b) < 0; }

private:
  int Compare(std::string_view a, std::string_view b) const;

  SiblingOrder order_;
  bool byBytes_;
};

}  // namespace pathtree::detail
