#pragma once
// The one way a large file is converted in parts: the file cut between roots (read/Input.h,
// PartsBetweenRoots), one conversion of a reading for each part, read side by side on the
// threads of the pool, each with its share of the memory budget; then a join that holds every
// part and checks that no root of one part comes back in another, where the outline of the
// whole is the parts' outlines one after another. Optionally the parts' texts are written, in
// order, while the later parts are read, and taken back where the join fails (WritingAhead).

#include "converter/convert/Conversion.h"
#include "converter/out/WritingAhead.h"
#include "converter/read/Input.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace pathtree::converter {

// Makes the conversion of the part of the file in range, whose builder may take budget bytes.
// Called on the calling thread, for each part in the file's order, before any is read.
using PartConversionMaker = std::function<std::unique_ptr<Conversion>(const ByteRange& range, std::size_t budget)>;

// The parts of a file read and held, in the file's order.
struct HeldParts {
  std::vector<std::unique_ptr<Conversion>> parts;
  // Every part was read and no root of one comes back in another: the parts' texts, one after
  // another, are the text of the whole.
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
// its share of the budget would not hold eight times its bytes, and never fewer than one a thread.
std::size_t MostPartsWrittenAhead(std::size_t size);

}  // namespace pathtree::converter
