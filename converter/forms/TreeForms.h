#pragma once
// The converter's forms of a tree written node by node: as outline text, as a drawing for a
// person (the path codes that build it again stand in CodesForm); and the same forms of a loaded
// tree.

#include "converter/forms/CodesForm.h"
#include "converter/forms/NodeFeed.h"
#include "converter/forms/PartForm.h"
#include "converter/out/Output.h"
#include <pathtree/PathCode.h>
#include <pathtree/TextCompare.h>
#include <pathtree/TreeNodes.h>
#include "outline/KeyedHash.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pathtree::converter {

// How far the writing has got, in nodes.
using WriteProgress = std::function<void(std::size_t done, std::size_t total)>;

// A node's text as the outline forms write it for a labelled node: the segment, a tab, the label.
struct TextAndLabel {
  std::string_view text;
  std::optional<std::string_view> label;
};
// Cuts a node's text at its first tab, where it has one, into its segment and its label.
TextAndLabel SplitLabel(std::string_view text);

// Gives every node of a loaded tree, in tree order, to feed, then ends it; with labelsAfterTab,
// each node's text as SplitLabel cuts it.
void FeedTree(const TTreeNodes& tree, NodeFeed& feed, const WriteProgress& progress, bool labelsAfterTab = false);

// Outline text: a tab per level before each node's text, then lineEnd.
class OutlineForm : public NodeForm {
public:
  OutlineForm(ByteSink& out, std::string_view lineEnd) : out_(out), lineEnd_(lineEnd) {}
  void Node(const NodeLine& node) override;
  void End() override {}

private:
  ByteSink& out_;
  std::string_view lineEnd_;
  std::string line_;
};

// The characters a drawing is made of, each four columns wide.
struct TreeGlyphs {
  std::string_view branch;  // before a node that has a later sibling
  std::string_view last;    // before a node that is its parent's last child
  std::string_view through; // below an ancestor that has a later sibling
  std::string_view blank;   // below an ancestor that is the last child
};
// The characters that tree(1) draws with under a UTF-8 locale, and its ASCII ones otherwise.
extern const TreeGlyphs kUtf8Glyphs;
extern const TreeGlyphs kAsciiGlyphs;

// How a drawing looks besides its glyphs.
struct DrawingStyle {
  bool color = false;   // branches in bold blue, as ls and tree show folders, also where -L leaves out their children
  bool report = false;  // a blank line and the summary line after the tree
};

// The tree drawn, one node a line ended by LF: top-level nodes as they are, every other node
// after the lines that lead to it from its parent; texts and labels as AppendShown shows them. Whether a node has a later sibling is known
// only when a node at its level or above comes, so the nodes from each node of depth 1 on are
// held until the next node of depth 1 or 0 (or the end) and then drawn: the memory a drawing
// takes is that of the largest branch below a top-level node.
class DrawingForm : public PartForm {
public:
  DrawingForm(ByteSink& out, const TreeGlyphs& glyphs, DrawingStyle style, const FormPart& part = {})
      : PartForm(part), out_(out), glyphs_(glyphs), style_(style) {}

private:
  void Add(const NodeLine& node) override;
  void CloseTo(std::size_t depth) override;
  void Close(const TreeSummary& whole) override;
  void Flush() override;
  struct Held {
    std::size_t depth;
    std::size_t segmentEnd;  // in heldTexts_, where its label, with the blanks before it, begins
    std::size_t textEnd;
    bool branch;
    bool laterSibling;
  };
  void DrawHeld();

  ByteSink& out_;
  const TreeGlyphs& glyphs_;
  DrawingStyle style_;
  std::vector<Held> held_;
  std::string heldTexts_;
  std::vector<std::size_t> path_;  // for each level of the open path from 1, its node in held_
  // While drawing: what stands before the glyph of a node at each depth from 1, as the end of
  // that depth's part of prefix_ (the lines below the ancestors).
  std::string prefix_;
  std::vector<std::size_t> prefixEnds_{0};
  std::string drawn_;  // lines drawn and not yet written
};

// The same forms of a loaded tree. WriteCodes raises UnspellableNode before writing anything.
void WriteOutline(const TTreeNodes& tree, std::string_view lineEnd, ByteSink& out, const WriteProgress& progress);
void WriteDrawing(const TTreeNodes& tree, const TreeGlyphs& glyphs, ByteSink& out, const WriteProgress& progress);
void WriteCodes(const TTreeNodes& tree, const CodePage& codePage, ByteSink& out, const WriteProgress& progress);

}  // namespace pathtree::converter
