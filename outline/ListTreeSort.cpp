// Siblings in the order the options give: the locale's collation or GNU's version order, their
// bytes where it finds them equal, turned round for --reverse.
#include "outline/ListTreeState.h"

#include <pathtree/ThreadCount.h>
#include "outline/SiblingOrder.h"
#include "outline/VersionOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <langinfo.h>
#include <string>
#include <utility>
#include <vector>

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

// strcoll reads texts up to a NUL, which no segment of a line holds; a NUL record's segment
// compares as far as its first one, and its bytes decide the rest.
int Collate(const char* a, const char* b, std::string_view bytesA, std::string_view bytesB) {
  const int by = std::strcoll(a, b);
  return by != 0 ? by : bytesA.compare(bytesB);
}

int CompareNames(std::string_view a, std::string_view b) {
  thread_local std::string x;
  thread_local std::string y;
  x.assign(a);
  y.assign(b);
  return Collate(x.c_str(), y.c_str(), a, b);
}

// Where strcoll is strcmp, its answer up to the first NUL is either equal or that of the bytes
// (a NUL before the first difference makes them equal; a NUL at it is the smaller byte; a NUL
// after the shorter's end makes them equal), and the bytes decide equal ones: the bytes alone
// give the same order.
int CompareIn(std::string_view a, std::string_view b, SiblingOrder order, bool byBytes) {
  if (order == SiblingOrder::Version) {
    const int by = detail::CompareVersions(a, b);
    return by != 0 ? by : a.compare(b);
  }
  if (order == SiblingOrder::Name && !byBytes) return CompareNames(a, b);
  return a.compare(b);
}

// A sibling as it is sorted, with what its comparisons read made once: its first eight bytes as
// one number, whose order is that of the bytes wherever two differ; its version key; its text
// ended by a NUL, for strcoll, at its place in a buffer of the siblings' texts.
struct Entry {
  std::uint64_t head;
  std::string_view text;
  detail::VersionKey version;
  std::size_t copied;
  std::uint32_t node;
};

std::uint64_t HeadOf(std::string_view text) {
  // Zeros after a short text: a text that is a prefix of another has the smaller or an equal head.
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i)
    head = head << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return head;
}

// Sorts the siblings from first to end in one order, their entries and texts held in the
// buffers given, which the siblings of one parent after another use again.
class SiblingSorter {
 public:
  using TextOf = std::function<std::string_view(std::uint32_t node)>;
  SiblingSorter(TextOf textOf, SiblingOrder order, bool byBytes, bool reverse)
      : textOf_(std::move(textOf)), order_(order), byBytes_(byBytes), reverse_(reverse) {}

  void Sort(std::uint32_t* first, std::uint32_t* end) {
    Take(first, end);
    const auto before = [this](const Entry& a, const Entry& b) {
      const int by = Compare(a, b);
      return by < 0 || (by == 0 && a.node < b.node);
    };
    // The order is total, so siblings that already stand in it (a list that came sorted) are
    // left as they are, after one comparison each.
    if (!std::is_sorted(entries_.begin(), entries_.end(), before)) {
      std::sort(entries_.begin(), entries_.end(), before);
      for (std::size_t i = 0; i < entries_.size(); ++i) first[i] = entries_[i].node;
    }
    if (reverse_) std::reverse(first, end);
  }

 private:
  void Take(const std::uint32_t* first, const std::uint32_t* end) {
    entries_.clear();
    copies_.clear();
    const bool collates = order_ == SiblingOrder::Name && !byBytes_;
    for (const std::uint32_t* at = first; at != end; ++at) {
      const std::string_view text = textOf_(*at);
      Entry entry{HeadOf(text), text, {}, copies_.size(), *at};
      if (order_ == SiblingOrder::Version) entry.version = detail::VersionKeyOf(text);
      if (collates) copies_.append(text).push_back('\0');
      entries_.push_back(entry);
    }
  }

  int Compare(const Entry& a, const Entry& b) const {
    if (order_ == SiblingOrder::Version) {
      const int by = detail::CompareVersions(a.text, a.version, b.text, b.version);
      return by != 0 ? by : a.text.compare(b.text);
    }
    if (order_ == SiblingOrder::Name && !byBytes_)
      return Collate(copies_.data() + a.copied, copies_.data() + b.copied, a.text, b.text);
    if (a.head != b.head) return a.head < b.head ? -1 : 1;
    return a.text.compare(b.text);
  }

  TextOf textOf_;
  SiblingOrder order_;
  bool byBytes_;
  bool reverse_;
  std::vector<Entry> entries_;
  std::string copies_;
};

}  // namespace

int detail::CompareSiblings(std::string_view a, std::string_view b, SiblingOrder order) {
  return CompareIn(a, b, order, order == SiblingOrder::Name && CollatesByBytes());
}

detail::SiblingComparison::SiblingComparison(SiblingOrder order)
    : order_(order), byBytes_(order == SiblingOrder::Name && CollatesByBytes()) {}

int detail::SiblingComparison::Compare(std::string_view a, std::string_view b) const {
  return CompareIn(a, b, order_, byBytes_);
}

void ListTree::State::Sort(ChildIndex& index) const {
  // Asked here, in the locale of the thread that sorts, which every sorting thread shares.
  const bool byBytes = options_.order == SiblingOrder::Name && CollatesByBytes();
  // Sorts the children of the nodes from, up to last, each in the index. Siblings of equal bytes
  // stand in the order of their first code, which their indexes keep.
  const auto sortSiblings = [&](std::size_t from, std::size_t last) {
    SiblingSorter sorter([this](std::uint32_t node) { return Text(node); }, options_.order, byBytes, options_.reverse);
    for (std::size_t parent = from; parent < last; ++parent) {
      std::uint32_t* first = index.children.data() + index.starts[parent];
      std::uint32_t* end = index.children.data() + index.starts[parent + 1];
      if (end - first >= 2) sorter.Sort(first, end);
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
  // Each part holds the entries of its largest group of siblings, and for strcoll their texts.
  const bool collates = options_.order == SiblingOrder::Name && !byBytes;
  std::size_t held = 0;
  for (std::size_t part = 0; part < parts; ++part) {
    std::size_t most = 0;
    std::size_t mostIn = bounds[part];
    for (std::size_t parent = bounds[part]; parent < bounds[part + 1]; ++parent)
      if (index.starts[parent + 1] - index.starts[parent] > most) {
        most = index.starts[parent + 1] - index.starts[parent];
        mostIn = parent;
      }
    held += most * sizeof(Entry);
    if (collates)
      for (std::size_t at = index.starts[mostIn]; at < index.starts[mostIn + 1]; ++at) held += Text(index.children[at]).size() + 1;
  }
  Charge(held);
  InParallel(parts, [&](std::size_t part) { sortSiblings(bounds[part], bounds[part + 1]); });
}

}  // namespace pathtree
