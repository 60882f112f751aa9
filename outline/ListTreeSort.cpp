// Siblings in the order the options give: the locale's collation or GNU's version order, their
// bytes where it finds them equal, turned round for --reverse.
#include "outline/ListTreeState.h"

#include <pathtree/ThreadCount.h>
#include "outline/SiblingOrder.h"
#include "outline/VersionOrder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pathtree {

namespace {

int CompareNames(std::string_view a, std::string_view b) {
  // strcoll reads texts up to a NUL, which no segment of a line holds; a NUL record's segment
  // compares as far as its first one, and its bytes decide the rest.
  thread_local std::string x;
  thread_local std::string y;
  x.assign(a);
  y.assign(b);
  return std::strcoll(x.c_str(), y.c_str());
}

}  // namespace

int detail::CompareSiblings(std::string_view a, std::string_view b, SiblingOrder order) {
  const int by = order == SiblingOrder::Version ? CompareVersions(a, b) : order == SiblingOrder::Name ? CompareNames(a, b) : 0;
  return by != 0 ? by : a.compare(b);
}

void ListTree::State::Sort(ChildIndex& index) const {
  // Siblings of equal bytes stand in the order of their first code, which their indexes keep.
  const auto before = [this](std::uint32_t a, std::uint32_t b) {
    const int by = detail::CompareSiblings(Text(a), Text(b), options_.order);
    return by < 0 || (by == 0 && a < b);
  };
  // Sorts the children of the nodes from, up to last, each in the index.
  const auto sortSiblings = [&](std::size_t from, std::size_t last) {
    for (std::size_t parent = from; parent < last; ++parent) {
      const auto first = index.children.begin() + index.starts[parent];
      const auto end = index.children.begin() + index.starts[parent + 1];
      if (end - first < 2) continue;
      std::sort(first, end, before);
      if (options_.reverse) std::reverse(first, end);
    }
  };
  const std::size_t parents = index.starts.size() - 1;  // the top level and every node
  const std::size_t parts = count_ < kSortedApartFrom ? 1
      : std::min(ThreadCount(), kMostSorters);
  // Each part takes the nodes that hold its share of the children.
  std::vector<std::size_t> bounds(parts + 1, parents);
  bounds[0] = 0;
  for (std::size_t part = 1; part < parts; ++part) {
    const std::size_t share = std::size_t{count_} * part / parts;
    bounds[part] = static_cast<std::size_t>(
        std::lower_bound(index.starts.begin() + bounds[part - 1], index.starts.end() - 1, share) - index.starts.begin());
  }
  InParallel(parts, [&](std::size_t part) { sortSiblings(bounds[part], bounds[part + 1]); });
}

}  // namespace pathtree
