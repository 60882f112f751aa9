#pragma once
// Building a tree from a list of path codes read as lists of paths are: split at a separator of
// the caller's choice, every branch merged wherever its codes stand, letter case kept, siblings
// sorted, a label with each code. BuildOptions says which; its defaults are the window's reading
// and rule, so that a default ListTree builds the tree of BuildOutline's text.

#include <pathtree/MemoryBudget.h>
#include <pathtree/PathCode.h>
#include <pathtree/TextCompare.h>
#include <pathtree/TreeNodes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

// How siblings are ordered.
enum class SiblingOrder : unsigned char {
  Input,    // in the order in which their first code came
  Name,     // by the locale's collation (strcoll), as sort(1) and ls(1) order names
  Version,  // GNU's version order, that of sort -V and ls -v: 1-2 before 1-10, 1.0~rc1 before 1.0
};

// How a list is read and built. Sorting implies merging.
struct BuildOptions {
  // What ends a segment. Empty: the window's splitting (hyphens, commas, runs of blanks, quoted
  // segments, SplitPathCode); else only this text does (SplitAtSeparator).
  std::string separator;
  // Every node once: the nodes are exactly the distinct segment prefixes of the codes. Without
  // it, only codes that stand together share a prefix below their root (the window's rule).
  bool merge = false;
  // Segments compare byte for byte; else equal with letter case ignored under the locale.
  bool caseSensitive = false;
  SiblingOrder order = SiblingOrder::Input;
  bool reverse = false;  // the sorted order turned round
  // Merging, the codes of each branch stand together, as in a sorted list: a code whose branch
  // comes back after another raises EBranchComesBack, unless the branch is a sibling that can
  // still come back in a list sorted by its bytes (CanComeBackAfter) and had no children.
  bool branchesTogether = false;

  bool Merges() const noexcept { return merge || order != SiblingOrder::Input; }
};

// Whether, in a list sorted by its bytes (LC_ALL=C sort, with -f where letter case is ignored),
// the codes of a sibling spelt `before` can still come after those of the sibling `next` that
// follows it: where next, compared as the options compare segments, begins with before and goes
// on with bytes that sort before the separator (the hyphen in the window's reading), with
// letters taken in either case. So lib.so comes between lib and lib/x, and lib can come back.
bool CanComeBackAfter(std::string_view before, std::string_view next, const BuildOptions& options,
                      const CaseFolder& folder);

// The tree of a list, built one code at a time, in memoryBudget bytes at the most: what its
// nodes, their texts and labels, its tables and a batch's working state hold, and the index of
// children that Visit and Fill make. Past it, adding a code, visiting or filling raises
// std::bad_alloc, as BuildOutline does past its budget.
class ListTree {
public:
  explicit ListTree(BuildOptions options, std::size_t memoryBudget = kConversionMemoryBudget);
  ~ListTree();
  ListTree(const ListTree&) = delete;
  ListTree& operator=(const ListTree&) = delete;

  // Adds the next code, with the caller's number for it (such as its line) and its label, if it
  // has one, which goes to the node the code names unless that node already has one.
  void Add(std::string_view code, std::uint64_t origin = 0, std::optional<std::string_view> label = std::nullopt);
  // Adds a code already split into segments.
  void AddSegments(const SegmentList& segments, std::uint64_t origin = 0,
                   std::optional<std::string_view> label = std::nullopt);

  // A code with its number and label, as Add takes them.
  struct Code {
    std::string_view code;
    std::uint64_t origin = 0;
    std::optional<std::string_view> label;
  };
  // Adds codes one after another as Add does, the same tree, faster: where the list merges,
  // many codes are split, hashed, found and made on several threads. A code that raises
  // EBranchComesBack leaves the codes before it added and those after it not; another failure,
  // such as running out of memory, leaves some of the codes added, so that adding them all
  // again gives the list that adding them once would.
  void AddAll(std::span<const Code> codes);

  std::size_t Count() const noexcept;        // Nodes so far.
  std::size_t MemoryUsage() const noexcept;  // Heap bytes held, as the budget counts them.
  // The slots that finding the nodes has looked at so far: a few for each segment added, for
  // any list, however its codes were chosen.
  std::uint64_t SlotsProbed() const noexcept;
  // Removes every node and label, for a list that starts again.
  void Clear() noexcept;

  // Splits a code into segments as Add does.
  void Split(std::string_view code, SegmentList& segments) const;
  // Whether two segments stand for the same node (byte for byte, or with letter case ignored).
  bool Same(std::string_view a, std::string_view b) const;

  // Goes through the nodes in tree order, siblings as the options order them, giving each its
  // index (the one that Segment, Origin and Label take), its depth (0 at the top level) and
  // whether it has children.
  using Visitor = std::function<void(std::uint32_t node, std::size_t depth, bool hasChildren)>;
  void Visit(const Visitor& visit) const;
  // As Visit, giving also each node's segment and its label (std::nullopt where it has none), read
  // ahead of the visit, on several threads in a large tree: faster than asking for each.
  using TextVisitor = std::function<void(std::uint32_t node, std::size_t depth, bool hasChildren,
                                         std::string_view segment, std::optional<std::string_view> label)>;
  void VisitTexts(const TextVisitor& visit) const;
  // Fills tree (emptied first) with the nodes in tree order, as Visit gives them, and gives, for
  // each node of tree by its id, the node of this list. With labelAfter, a node that has a label
  // gets the text segment, labelAfter, label; else its segment.
  std::vector<std::uint32_t> Fill(TTreeNodes& tree, std::optional<std::string_view> labelAfter = std::nullopt) const;
  // A node's segment, as the first code that named it spelled it.
  std::string_view Segment(std::uint32_t node) const;
  // The number given with the code that made a node.
  std::uint64_t Origin(std::uint32_t node) const;
  // A node's label; HasLabel says whether it was given one (an empty one counts).
  std::string_view Label(std::uint32_t node) const;
  bool HasLabel(std::uint32_t node) const;
  // The number given with the code that gave a node its label, which may come after the code
  // that made it; the node's Origin where it has none.
  std::uint64_t LabelOrigin(std::uint32_t node) const;

private:
  // Its nodes, tables and a batch's working state (outline/ListTreeState.h).
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pathtree
