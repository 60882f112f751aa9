#pragma once
// Filling a tree from outline text. Each line becomes one node; a line's level is its number of
// leading tabs and blanks, in any mix, and the node goes after, below or above the node added
// before it accordingly. CR LF, LF and CR end a line; NUL ends the text.

#include <pathtree/StringStream.h>
#include <pathtree/TreeNodes.h>

#include <string_view>

namespace pathtree {

// Replaces the content of tree with the tree that the text from the stream's position to its end
// describes. Drawing is suspended for the whole load and resumes on every way out; the tree is
// emptied first. The text is read in one pass, each line's node added as soon as it is cut, so
// the load holds nothing beyond the nodes themselves.
// A line two or more levels deeper than the node before it raises ETreeViewError
// "Invalid level (L) for item "T"", and a node that the tree refuses (its MaxNodes(), or its
// MaxMemory(), by default the conversion's memory budget) raises EOutOfResources "Unable to
// insert an item"; std::bad_alloc passes on as it is. In every case the nodes of the earlier
// lines stay, the whole view is marked for repaint and the error passes on.
void LoadOutline(TTreeNodes& tree, TStringStream& source);
// The same from a text held by the caller, read whole.
void LoadOutline(TTreeNodes& tree, std::string_view text);
// The same where blanksPerLevel blanks make one level and a tab stays one, as in outlines
// indented with spaces; a line whose leading blanks are not a multiple of it raises
// EIndentationError, with the nodes of the earlier lines kept as for the other failures. With 1,
// every blank is a level, as above.
void LoadOutline(TTreeNodes& tree, std::string_view text, std::size_t blanksPerLevel);

}  // namespace pathtree
