#include <pathtree/OutlineLoader.h>

#include <pathtree/Errors.h>
#include "outline/OutlineLines.h"

#include <string_view>

namespace pathtree {

namespace {

std::size_t LevelOf(std::string_view line) {
  std::size_t level = 0;
  while (level < line.size() && (line[level] == '\t' || line[level] == ' ')) ++level;
  return level;
}

// Cuts the text and adds one node per line as it goes, each placed by its level against the
// node added before it, so that no list of lines is ever held and the tree grows only as far
// as the text has been read.
void AddNodes(TTreeNodes& tree, std::string_view text) {
  OutlineLines lines(text);
  TTreeNode previous;
  std::size_t depth = 0;  // the level of previous in the tree
  for (std::string_view line; lines.Next(line);) {
    const std::size_t level = LevelOf(line);
    const std::string_view item = line.substr(level);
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
void LoadSuspended(TTreeNodes& tree, std::string_view text) {
  DrawingSuspension suspension(tree);
  tree.Clear();
  AddNodes(tree, text);
}

}  // namespace

void LoadOutline(TTreeNodes& tree, TStringStream& source) { LoadOutline(tree, source.ReadToEnd()); }

void LoadOutline(TTreeNodes& tree, std::string_view text) {
  try {
    LoadSuspended(tree, text);
  } catch (...) {
    // Drawing has resumed by now; the view repaints what the failed load left.
    tree.MarkForRepaint();
    throw;
  }
}

}  // namespace pathtree
