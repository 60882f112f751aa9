// Siblings in the order the options give: the locale's collation or GNU's version order, their
// bytes where it finds them equal, turned round for --reverse.
#include "outline/ListTreeState.h"

#include <pathtree/ThreadCount.h>
#include "outline/SiblingOrder.h"
#include "outline/VersionOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <langinfo.h>
#include <string>

namespace pathtree {

namespace {

// Whether the current LC_COLLATE orders texts by their bytes: a locale without collation rules
// (C, POSIX, glibc's C.UTF-8), for which strcoll is strcmp.
bool CollatesByBytes() {
#ifdef __GLIBC__
  return reinterpret_cast<std::uintptr_t>(nl_langinfo(_NL_COLLATE_NRULES)) == 0;
#else
  return false;
#endif
}

int CompareNames(std::string_view a, std::string_view b) {
  // strcoll reads texts up to a NUL, which no segment of a line holds; a NUL record's segment
  // compares as far as its first one, and its bytes decide the rest.
  thread_local std::string x;
  thread_local std::string y;
  x.assign(a);
  y.assign(b);
  return std::strcoll(x.c_str(), y.c_str());
}

int CompareIn(std::string_view a, std::string_view b, SiblingOrder order, bool byBytes) {
  // Where strcoll is strcmp, its answer up to the first NUL is either equal or that of the
  // bytes (a NUL before the first difference makes them equal; a NUL at it is the smaller
  // byte; a NUL after the shorter's end makes them equal), and the bytes decide equal ones:
  // the bytes alone give the same order.
  if (order == SiblingOrder::Name && byBytes) return a.compare(b);
  const int by = order == SiblingOrder::Version ? detail::CompareVersions(a, b)
      : order == SiblingOrder::Name           ? CompareNames(a, b)
                                              : 0;
  return by != 0 ? by : a.compare(b);
}

}  // namespace

int detail::CompareSiblings(std::string_view a, std::string_view b, SiblingOrder order) {
  return CompareIn(a, b, order, order == SiblingOrder::Name && CollatesByBytes());
}

void ListTree::State::Sort(ChildIndex& index) const {
  // Asked here, in the locale of the thread that sorts, which every sorting thread shares.
  const bool byBytes = options_.order == SiblingOrder::Name && CollatesByBytes();
  // Siblings of equal bytes stand in the order of their first code, which their indexes keep.
  const auto before = [this, byBytes](std::uint32_t a, std::uint32_t b) {
    const int by = CompareIn(Text(a), Text(b), options_.order, byBytes);
    return by < 0 || (by == 0 && a < b);
  };
  // Sorts the children of the nodes from, up to last, each in the index. The order is total, so
  // siblings that already stand in it (a list that came sorted) are left as they are, after one
  // comparison each.
  const auto sortSiblings = [&](std::size_t from, std::size_t last) {
    for (std::size_t parent = from; parent < last; ++parent) {
      const auto first = index.children.begin() + index.starts[parent];
      const auto end = index.children.begin() + index.starts[parent + 1];
      if (end - first < 2) continue;
      if (!std::is_sorted(first, end, before)) std::sort(first, end, before);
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
