#pragma once
// A large sorted file whose first group is long, as a list under one root is, read in parts cut
// inside the group, side by side, its outline written to a regular file as the parts are read.

#include "converter/Options.h"
#include "converter/convert/GroupSinks.h"
#include "converter/out/WritingAhead.h"
#include "converter/read/Input.h"

#include <cstddef>

namespace pathtree::converter::grouped {

// Converts a large sorted file in parts of about partBytes, each cut between two codes that part
// below the root above the last segment of the first (a/b/c, then a/d): the code after the cut
// writes from where it parts, whatever came before, so each part's text is written by a writer
// that goes on after the code before the cut, as the whole file's writer would write it; merging,
// the children that a part gives the nodes it goes on in are checked against those the nodes had
// before (ReopenedChildren), as that writer checks them. The
// texts go, in order, to the regular file of ahead while the later parts are read. Where a part
// meets what such a reading cannot answer alone (another root, a branch that comes back, a line
// to refuse, a part that fails), what was written is taken back, and false tells the caller to
// read the file as one, which meets it in its order. Gives false, having written nothing, where
// the file is not to be so read: without --sorted, or the outline written as it is to
// a file that can be taken back, or a file too small, or with no such cut.
bool ConvertOneRootInParts(const Options& options, GroupOutput& output, const ReadProgress& reading,
                           std::size_t partBytes, std::size_t givenFrom, const AheadTarget* ahead);

}  // namespace pathtree::converter::grouped
