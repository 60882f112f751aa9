#pragma once
// The nodes of a tree as the output forms take them: one at a time in tree order, each with its
// depth and whether it has children, so that a form can be written as the outline text is made,
// without holding the tree.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace pathtree::converter {

// One node, as a form is given it.
struct NodeLine {
  std::size_t depth;      // 0 at the top level
  std::string_view text;  // the node's own text (its segment)
  bool hasChildren;       // among the nodes that are shown
  bool branch;            // has children in the whole tree, shown or left out
  std::uint64_t number;   // its place in tree order from 0, among all nodes, shown or not
  std::optional<std::string_view> label = std::nullopt;  // where its code gave one
};

struct TreeSummary;

// An output form written node by node.
class NodeForm {
public:
  virtual ~NodeForm() = default;
  virtual void Node(const NodeLine& node) = 0;  // The next node in tree order.
  virtual void End() = 0;                       // After the last node.
  // What a summary line of the form counts of the nodes so far; nothing, where it shows none.
  virtual TreeSummary Summary() const;
};

// What a summary line counts, and its text: "17 nodes, 3 top-level, depth 4".
struct TreeSummary {
  std::uint64_t nodes = 0;
  std::uint64_t topLevel = 0;
  std::size_t depth = 0;  // levels, 0 for no node
  void Count(const NodeLine& node) {
    ++nodes;
    if (node.depth == 0) ++topLevel;
    if (node.depth + 1 > depth) depth = node.depth + 1;
  }
  // Counts what other counted, as if its nodes came after these.
  void Add(const TreeSummary& other) {
    nodes += other.nodes;
    topLevel += other.topLevel;
    if (other.depth > depth) depth = other.depth;
  }
  std::string Text() const;
};

// Hands nodes on to a form one behind, so that each is given knowing whether it has children,
// and leaves out those at maxDepth levels or deeper.
class NodeFeed {
public:
  // With labelled, an outline line's text is its segment and, after the first tab, its label.
  explicit NodeFeed(NodeForm& form, std::size_t maxDepth = std::numeric_limits<std::size_t>::max(),
                    bool labelled = false)
      : form_(form), maxDepth_(maxDepth), labelled_(labelled) {}

  // The next node in tree order, with its label where it has one.
  void Add(std::size_t depth, std::string_view text, std::optional<std::string_view> label = std::nullopt);
  // Takes outline text in pieces, which may end inside a line: each line its depth in leading
  // tabs, then its text, then LF or CR LF.
  void AddOutlineText(std::string_view piece);
  void End();  // After the last node or piece; hands on the node held back.

private:
  void AddOutlineLine(std::string_view line);
  // A line's text after its tabs, cut into segment and label where the lines are labelled.
  void AddLineText(std::size_t depth, std::string_view text);
  // text and label (none where null) last until KeepHeldText. The label comes by its address:
  // an optional made for each line cost the outline's reading more than the line.
  void AddLasting(std::size_t depth, std::string_view text, const std::string_view* label = nullptr);
  void KeepHeldText();

  NodeForm& form_;
  std::size_t maxDepth_;
  bool labelled_;
  std::uint64_t number_ = 0;  // of the next node
  bool held_ = false;         // whether a node is held back
  std::size_t heldDepth_ = 0;
  bool heldBranch_ = false;   // whether a node left out below the held one is its child
  // The held node's text: in the piece being read while it lasts, else in heldCopy_.
  std::string_view heldText_;
  std::string heldCopy_;
  std::optional<std::string_view> heldLabel_;  // in the caller's text while it lasts, else in heldLabelCopy_
  std::string heldLabelCopy_;
  std::uint64_t heldNumber_ = 0;
  std::string begunLine_;      // a line of outline text begun in an earlier piece
};

}  // namespace pathtree::converter
