#pragma once
// Building a tree from a list of path codes read as lists of paths are: split at a separator of
// the caller's choice, every branch merged wherever its codes stand, letter case kept, siblings
// sorted, a label with each code. BuildOptions says which; its defaults are the window's reading
// and rule, so that a default ListTree builds the tree of BuildOutline's text.

#include <pathtree/PathCode.h>
#include <pathtree/TextCompare.h>
#include <pathtree/TreeNodes.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pathtree {

// How siblings are ordered.
enum class SiblingOrder : unsigned char {
  Input,    // in the order in which their first code came
  Name,     // by the locale's collation (strcoll), as sort(1) and ls(1) order names
  Version,  // with runs of digits compared as numbers: 1-2 before 1-10, as ls -v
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
  // comes back after another raises EBranchComesBack.
  bool branchesTogether = false;

  bool Merges() const noexcept { return merge || order != SiblingOrder::Input; }
};

// True when a sorts before b among siblings in this order (not Input): by the order, then, where
// it finds them equal, by their bytes. Name compares by strcoll under the current LC_COLLATE.
bool SortsBefore(std::string_view a, std::string_view b, SiblingOrder order);

// The tree of a list, built one code at a time.
class ListTree {
public:
  explicit ListTree(BuildOptions options);

  // Adds the next code, with the caller's number for it (such as its line) and its label, if it
  // has one, which goes to the node the code names unless that node already has one.
  void Add(std::string_view code, std::uint64_t origin = 0, std::optional<std::string_view> label = std::nullopt);
  // Adds a code already split into segments.
  void AddSegments(const SegmentList& segments, std::uint64_t origin = 0,
                   std::optional<std::string_view> label = std::nullopt);

  std::size_t Count() const noexcept { return nodes_.size(); }  // Nodes so far.
  // Removes every node and label, keeping the memory taken, for a list that starts again.
  void Clear() noexcept;

  // Splits a code into segments as Add does.
  void Split(std::string_view code, SegmentList& segments) const;
  // Whether two segments stand for the same node (byte for byte, or with letter case ignored).
  bool Same(std::string_view a, std::string_view b) const;

  // Fills tree (emptied first) with the nodes in tree order, siblings as the options order them,
  // and gives, for each node of tree by its id, the node of this list: the index that Segment,
  // Origin and Label take. With labelAfter, a node that has a label gets the text segment,
  // labelAfter, label; else its segment.
  std::vector<std::uint32_t> Fill(TTreeNodes& tree, std::optional<std::string_view> labelAfter = std::nullopt) const;
  // A node's segment, as the first code that named it spelled it.
  std::string_view Segment(std::uint32_t node) const { return Text(node); }
  // The number given with the code that made a node.
  std::uint64_t Origin(std::uint32_t node) const { return nodes_[node].origin; }
  // A node's label; HasLabel says whether it was given one (an empty one counts).
  std::string_view Label(std::uint32_t node) const;
  bool HasLabel(std::uint32_t node) const { return nodes_[node].labelLength != kNoLabel; }

private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  static constexpr std::uint32_t kNoLabel = 0xffffffffu;
  struct Node {
    std::size_t text;        // where its segment starts in texts_
    std::size_t label;       // where its label starts in texts_
    std::uint64_t origin;
    std::uint32_t textLength;
    std::uint32_t labelLength = kNoLabel;
    std::uint32_t parent;
    std::uint32_t firstChild = kNone;
    std::uint32_t lastChild = kNone;
    std::uint32_t next = kNone;  // its next sibling
    std::uint32_t hash = 0;      // merging: of its parent and key, as the look-up places it
    std::uint32_t children = 0;  // how many it has
  };
  // A node's first children are found by walking its sibling chain, which a sorted list has
  // close at hand; from this many on, they are found in lookup_.
  static constexpr std::uint32_t kLookedUpFrom = 8;
  std::string_view Text(std::uint32_t node) const { return {texts_.data() + nodes_[node].text, nodes_[node].textLength}; }
  // The child of parent (kNone: a root) whose segment equals segment, made when there is none.
  std::uint32_t ChildOf(std::uint32_t parent, std::string_view segment, std::uint64_t origin);
  std::uint32_t HashOf(std::uint32_t parent, std::string_view segment);
  // The child of parent found in lookup_, made and placed there when there is none.
  std::uint32_t LookedUpChildOf(std::uint32_t parent, std::string_view segment, std::uint32_t hash, std::uint64_t origin);
  void Place(std::uint32_t node);
  void GrowLookup();
  std::uint32_t Make(std::uint32_t parent, std::string_view segment, std::uint64_t origin, std::uint32_t hash = 0);
  void SetLabel(std::uint32_t node, std::optional<std::string_view> label);
  // The children of a node (kNone: the roots) in the order the options give.
  std::vector<std::uint32_t> Ordered(std::uint32_t first) const;

  BuildOptions options_;
  CaseFolder folder_;
  CodePage codePage_ = CodePage::Current();
  std::vector<Node> nodes_;
  std::string texts_;
  std::uint32_t firstRoot_ = kNone;
  std::uint32_t lastRoot_ = kNone;
  // The nodes by their parent and segment (letter case folded where it is ignored), open
  // addressing: each slot a node and its hash, kNone where empty; the roots always, and where the
  // list merges, the children of every node that has kLookedUpFrom of them.
  struct Slot {
    std::uint32_t node;
    std::uint32_t hash;
  };
  std::vector<Slot> lookup_;
  std::size_t looked_ = 0;  // nodes in lookup_
  std::string folded_;
  // Merging: the nodes of the code before, from its root down.
  std::vector<std::uint32_t> lastPath_;
  // Without merging: each root's open path, the nodes its codes last wrote at each depth.
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> openPaths_;
  SegmentList segments_;
};

}  // namespace pathtree
