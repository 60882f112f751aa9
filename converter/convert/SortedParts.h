#pragma once
// A large sorted file read in parts cut between groups, side by side.

#include "converter/Options.h"
#include "converter/convert/GroupSinks.h"
#include "converter/read/Input.h"

#include <cstddef>

namespace pathtree::converter::grouped {

// Converts a large file whose roots stand together in parts cut between groups, read side by
// side on a few threads, each group into its part's text, while the calling thread writes the
// texts in order. A root that comes back from an earlier part is refused as the reading of the
// whole file refuses it; a part whose reading failed, or ran out of its share of the budget, is
// read again from its start with the rest of the file, on this thread, on from what was written
// of it. Gives false, having written nothing, where the file is not to be cut.
bool ConvertSortedInParts(const Options& options, GroupOutput& output, const ReadProgress& reading,
                          std::size_t partBytes, std::size_t givenFrom);

}  // namespace pathtree::converter::grouped
