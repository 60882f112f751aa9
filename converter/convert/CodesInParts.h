#pragma once
// A large file of codes built in parts side by side, each part on a thread of its own with its
// share of the memory budget, where the file can be cut between roots: where no root of one
// part comes back in another, the outline of the whole is the parts' outlines one after another.

#include "converter/convert/CheckedCodes.h"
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
std::vector<std::unique_ptr<OutlineWriter>> BuildInParts(const std::string& path, std::size_t size,
                                                         std::size_t mostParts, LineEnd lineEnd,
                                                         const CheckedCodes& codes, const ReadProgress& progress);

}  // namespace pathtree::converter
