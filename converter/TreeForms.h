#pragma once
// Writing a loaded tree in the converter's forms: as outline text, as a drawing for a person,
// and as the path codes that build it again.

#include "converter/Output.h"
#include <pathtree/PathCode.h>
#include <pathtree/TreeNodes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pathtree::converter {

// How far the writing has got, in nodes.
using WriteProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes the tree as outline text: a tab per level before each node's text, then lineEnd.
void WriteOutline(const TTreeNodes& tree, std::string_view lineEnd, ByteSink& out, const WriteProgress& progress);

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

// Draws the tree, one node a line ended by LF: top-level nodes as they are, every other node
// after the lines that lead to it from its parent.
void WriteDrawing(const TTreeNodes& tree, const TreeGlyphs& glyphs, ByteSink& out, const WriteProgress& progress);

// A node that no list of path codes can build where it stands; Node() is its number in tree
// order, from 0, and what() says why.
class UnspellableNode : public std::runtime_error {
public:
  UnspellableNode(std::uint32_t node, const std::string& message);
  std::uint32_t Node() const noexcept { return node_; }

private:
  std::uint32_t node_;
};

// Writes every node's own path code, one a line ended by LF, in tree order: its path's texts
// joined by hyphens, each spelled by SpellSegment. Building an outline from these codes gives
// the same tree again. Raises UnspellableNode before writing anything where it would not: a
// node's text has no spelling, or the builder would merge a node with one before it, as it does
// a top-level node equal to an earlier one and a node equal to the sibling just before it
// (letter case ignored under the current locale).
void WriteCodes(const TTreeNodes& tree, const CodePage& codePage, ByteSink& out, const WriteProgress& progress);

}  // namespace pathtree::converter
