#pragma once
// Filling a tree from outline text. Each line becomes one node; a line's level is its number of
// leading tabs and blanks, in any mix, and the node goes after, below or above the node added
// before it accordingly. CR LF, LF and CR end a line; NUL ends the text.

#include "outline/StringStream.h"
#include "outline/TreeNodes.h"

// Replaces the content of tree with the tree that the text from the stream's position to its end
// describes. Drawing is suspended for the whole load and resumes on every way out.
// A line two or more levels deeper than the node before it raises ETreeViewError
// "Invalid level (L) for item "T"", and a refused node raises EOutOfResources; in both cases the
// nodes of the earlier lines stay, the whole view is marked for repaint and the error passes on.
void LoadOutline(TTreeNodes& tree, TStringStream& source);
