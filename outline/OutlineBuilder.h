#pragma once
// Turning path codes into outline text: one line per tree node, the node's depth in leading tab
// characters, CR LF after every line. Codes are grouped by their first segment (the root); groups
// stand in the order in which their roots first occur, and lines within a group in the order in
// which they were written.

#include "outline/MemoryBudget.h"
#include "outline/StringStream.h"

#include <memory>
#include <span>
#include <string>

// Builds the outline text of codes and gives it in a new stream positioned at its start, also
// when the text is empty. Raises nothing of its own; std::bad_alloc passes through, and is raised
// before anything more is written when the build's working memory and its outline together would
// pass kConversionMemoryBudget (depth costs one tab per level on every line, so a single code of
// many short segments asks for a text that grows with the square of its length).
//
// Memory: the lines are written once, in blocks that never move; the outline is copied out of
// them at the end. Besides the lines, each group costs 12 bytes and a slot or two of a lookup
// table of 4-byte slots, and a group that is written again after another group costs a note of
// 12 bytes per stretch and its open path. So the peak stays within 3 times the outline for
// sorted lists and for lists of millions of distinct roots alike.
//
// A segment at depth d is written unless all segments above it were already written and the
// line the group last wrote at depth d has the same text (letter case ignored, current locale).
// So codes of one branch that stand together share their prefix, and a branch that comes back
// after another is written again, so that no node ever gets a wrong parent.
std::unique_ptr<TStringStream> BuildOutline(std::span<const std::string> pathCodes);
