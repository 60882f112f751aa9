#include <pathtree/OutlineLoader.h>

#include <pathtree/Errors.h>
#include "outline/OutlineLineReader.h"

#include <algorithm>
#include <string_view>

namespace pathtree {

namespace {

// The number of leading tabs and blanks of a line.
std::size_t IndentOf(std::string_view line) {
  std::size_t indent = 0;
  while (indent < line.size() && (line[indent] == '\t' || line[indent] == ' ')) ++indent;
  return indent;
}

// The level of a line with that indentation where blanksPerLevel blanks make one level.
std::size_t LevelOf(std::string_view line, std::size_t indent, std::size_t blanksPerLevel) {
  if (blanksPerLevel == 1) return indent;
  const auto blanks = static_cast<std::size_t>(std::count(line.begin(), line.begin() + indent, ' '));
  if (blanks % blanksPerLevel != 0) throw EIndentationError(blanks, blanksPerLevel);
  return indent - blanks + blanks / blanksPerLevel;
}

// Cuts the text and adds one node per line as it goes, each placed by its level against the
// node added before it, so that no list of lines is ever held and the tree grows only as far
// as the text has been read.
void AddNodes(TTreeNodes& tree, std::string_view text, std::size_t blanksPerLevel) {
  OutlineLineReader lines(text);
  TTreeNode previous;
  std::size_t depth = 0;  // the level of previous in the tree
  for (std::string_view line; lines.Next(line);) {
    const std::size_t indent = IndentOf(line);
    const std::size_t level = LevelOf(line, indent, blanksPerLevel);
    const std::string_view item = line.substr(indent);
    if (!previous) {
      // The first line goes to the top level, whatever its indentation.
      previous = tree.AddChild(TTreeNode(), item);
      continue;
    }
    if (level == depth + 1) {
      previous = tree.AddChild(previous, item);
      depth = level;
      continue;
    }
    if (level > depth + 1) throw ETreeViewError(level, item);
    // A sibling of the previous node's ancestor at this level (or of the previous node itself).
    TTreeNode sibling = previous;
    for (std::size_t up = depth; up > level; --up) sibling = sibling.Parent();
    previous = tree.AddChild(sibling.Parent(), item);
    depth = level;
  }
}

// Suspends drawing, empties the tree and fills it; the suspension ends with this call,
// whichever way it ends.
void LoadSuspended(TTreeNodes& tree, std::string_view text, std::size_t blanksPerLevel) {
  DrawingSuspension suspension(tree);
  tree.Clear();
  AddNodes(tree, text, blanksPerLevel);
}

}  // namespace

void LoadOutline(TTreeNodes& tree, TStringStream& source) { LoadOutline(tree, source.ReadToEnd()); }

void LoadOutline(TTreeNodes& tree, std::string_view text) { LoadOutline(tree, text, 1); }

void LoadOutline(TTreeNodes& tree, std::string_view text, std::size_t blanksPerLevel) {
  try {
    LoadSuspended(tree, text, blanksPerLevel);
  } catch (...) {
    // Drawing has resumed by now; the view repaints what the failed load left.
    tree.MarkForRepaint();
    throw;
  }
}

}  // namespace pathtree
