#pragma once
// The one way a large file is converted in parts: the file cut between roots (read/Input.h,
// PartsBetweenRoots, or read/GroupStarts.h), one reading for each part, side by side on the
// threads of the pool, each with its share of the memory budget, and the parts' texts written
// in order; then one of two joins. The held join keeps every part and checks that no root of one
// comes back in another (and, where the reading sorts siblings, that each part's roots come
// after those of the parts before it), where the outline of the whole is the parts' outlines one after
// another; optionally it writes the parts' texts while the later parts are read, and takes them
// back where the join fails (WritingAhead). The streaming join writes each part's text as it is
// made, through a bounded queue of its own, so that no part is held whole.

#include "converter/convert/Conversion.h"
#include "converter/out/Output.h"
#include "converter/out/WritingAhead.h"
#include "converter/read/Input.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pathtree::converter {

// Makes the conversion of the part of the file in range, whose builder may take budget bytes.
// Called on the calling thread, for each part in the file's order, before any is read.
using PartConversionMaker = std::function<std::unique_ptr<Conversion>(const ByteRange& range, std::size_t budget)>;

// The parts of a file read and held, in the file's order.
struct HeldParts {
  std::vector<std::unique_ptr<Conversion>> parts;
  // Every part was read, no root of one comes back in another and, where the reading sorts
  // siblings, the parts' roots stand in order: the parts' texts, one after another, are the
  // text of the whole.
  bool joined = false;
  // What the first part, in the file's order, that failed raised; and the lines of the parts
  // before it, by which its places in the part stand further on in the file.
  std::exception_ptr failure;
  std::size_t linesBefore = 0;
};

// Reads the parts of the file of size bytes in ranges, each through the conversion that make
// makes. progress is told the bytes that all parts have read, on the calling thread only.
//
// With ahead, the calling thread writes the parts' texts through it while the later parts are
// read, and takes them back where the parts are not joined; the parts are then to be written on
// from the first that ahead has not written.
HeldParts ConvertHeldParts(const std::vector<ByteRange>& ranges, std::size_t size, const PartConversionMaker& make,
                           const ReadProgress& progress, WritingAhead* ahead = nullptr);

// The most parts for a file of size bytes whose text is written ahead: a few a thread, so that
// the first are built, and written, while the others are, but fewer where a part would hold
// less than half a mebibyte (a part's start costs more than its overlap gains then) or where
// its share of the budget would not hold eight times its bytes, and never fewer than one a thread
// (nor fewer than a few a thread where even one a thread would not hold them).
std::size_t MostPartsWrittenAhead(std::size_t size);

// On a thread of the pool: reads the part, writing its text to sink as it is made; raises what
// the reading refuses.
using StreamedPartReader = std::function<void(std::size_t part, ByteSink& sink)>;
// Gives the part's next piece of text in chunk, waiting for it to be made; false once the part's
// text has been given whole. Raises what the part's reading raised, after its last piece.
using NextPiece = std::function<bool(std::string& chunk)>;
// On the calling thread, for each part in the file's order: writes the part's text as next gives
// it, and gives true where it was written whole; false where the parts from this one on are to be
// read otherwise. What it raises stops every part's reading and leaves the join.
using StreamedPartWriter = std::function<bool(std::size_t part, const NextPiece& next)>;

// The streaming join: reads parts parts, on up to threads threads of the pool besides the
// calling one, which writes their texts in order while they are made. Gives the number of parts
// written whole, from the first; none, having read nothing, where no thread can be had. No
// reading runs once it returns.
std::optional<std::size_t> StreamParts(std::size_t parts, std::size_t threads, const StreamedPartReader& read,
                                       const StreamedPartWriter& write);

}  // namespace pathtree::converter
