#pragma once
// A large file of codes built in parts side by side, each part on a thread of its own with its
// share of the memory budget, where the file can be cut between roots: where no root of one
// part comes back in another, the outline of the whole is the parts' outlines one after another.

#include "converter/convert/CheckedCodes.h"
#include "converter/out/WritingAhead.h"
#include "converter/read/Input.h"
#include <pathtree/OutlineBuilder.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pathtree::converter {

// Builds the file at path, of size bytes, in at most mostParts parts, and gives the parts'
// builders in the file's order, to be finished in that order. Gives none, having written
// nothing, where the file is to be converted as one: it cannot be cut in two, or parts share a
// root, or a part ran out of its share or met a line longer than a part holds (the whole may
// not). Raises RefusedLine, at its place in the file, for the first line refused. progress is
// told the bytes that all parts have read, on the calling thread only.
//
// With ahead, the calling thread writes the parts' texts through it while the later parts are
// built, and takes them back where it gives none or raises; the builders given are then to be
// finished from the first that ahead has not written.
std::vector<std::unique_ptr<OutlineWriter>> BuildInParts(const std::string& path, std::size_t size,
                                                         std::size_t mostParts, LineEnd lineEnd,
                                                         const CheckedCodes& codes, const ReadProgress& progress,
                                                         WritingAhead* ahead = nullptr);

// The most parts for a file of size bytes whose text is written ahead: a few a thread, so that
// the first are built, and written, while the others are, but fewer where a part would hold
// less than half a mebibyte (a part's start costs more than its overlap gains then) or where
// its share of the budget would not hold eight times its bytes, and never fewer than one a thread.
std::size_t MostPartsWrittenAhead(std::size_t size);

}  // namespace pathtree::converter
