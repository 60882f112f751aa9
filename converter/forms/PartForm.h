#pragma once
// A form of the tree that can be written in parts, each part by a form of its own (on a thread of
// its own), their texts one after another: the rule of the parts, coded once for every form that
// opens, closes or sums up its text. A part begins at a top-level node, or at a child of one that
// is not its first child, where the children of top-level nodes are shown; a form of the whole
// tree is the part that comes first and ends the text.

#include "converter/forms/NodeFeed.h"

#include <cstddef>
#include <utility>

namespace pathtree::converter {

// What a form of one part is told of the others.
struct FormPart {
  bool afterNodes = false;  // an earlier part has shown a node
  bool ends = true;         // End() writes what closes the whole text, the summary among it
  TreeSummary before;       // what the earlier parts have shown, for the summary
  std::size_t startDepth = 0;  // the depth of the part's first node: 1 inside a top-level node
  std::size_t endDepth = 0;    // the depth of the next part's first node, 0 where none follows
};

// Counts the nodes for the summary; opens the whole text once, before its first node (where no
// part has shown one, at its end); at the end of a part closes what the next part's first node
// closes; and in the part that ends the text, closes it. A form opens the text itself, where
// Opening() says so, at the place in a node's text where the opening stands.
class PartForm : public NodeForm {
public:
  void Node(const NodeLine& node) final;
  void End() final;
  // What the summary line counts: the nodes given and those of the earlier parts.
  TreeSummary Summary() const final { return summary_; }

protected:
  explicit PartForm(const FormPart& part) noexcept
      : opened_(part.afterNodes), shown_(part.afterNodes), ends_(part.ends), endDepth_(part.endDepth),
        summary_(part.before) {}
  // True once, where the whole text is still to be opened: the form then opens it.
  bool Opening() noexcept { return !std::exchange(opened_, true); }

private:
  virtual void Add(const NodeLine& node) = 0;  // the node's text
  virtual void Open() {}                       // what opens the whole text
  // Closes what stands open below depth: where the next node stands, 0 at the end of the tree.
  virtual void CloseTo(std::size_t depth) = 0;
  // What closes the whole text, after the last node; whole counts every node shown.
  virtual void Close(const TreeSummary& whole) = 0;
  virtual void Flush() = 0;  // Writes what the form holds, at the end of each part.

  bool opened_;  // whether the whole text has been opened
  bool shown_;   // whether a node has been shown, in this part or an earlier one
  bool ends_;
  std::size_t endDepth_;
  TreeSummary summary_;
};

}  // namespace pathtree::converter
