#pragma once
// The default reading as a Conversion: codes in the window's reading, checked for what the form
// to be written refuses (CheckedCodes), added to one outline builder; of the whole input, or of
// a part of a large file, which the parts engine reads side by side with the others.

#include "converter/convert/CheckedCodes.h"
#include "converter/convert/Conversion.h"
#include "converter/out/WritingAhead.h"
#include "converter/read/Input.h"
#include <pathtree/OutlineBuilder.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pathtree::converter {

class CodesConversion : public Conversion {
public:
  // The whole input, with the conversion's budget but for the reading's own buffers and the
  // keptBytes of standard input kept in memory (KeptInput.h).
  CodesConversion(const CheckedCodes& codes, std::vector<std::string> files, LineEnd lineEnd,
                  std::size_t keptBytes = 0);
  // A part of the one file at path, its builder taking at most budget, its lines at most
  // kPartLineBytes long.
  CodesConversion(const CheckedCodes& codes, std::string path, ByteRange range, std::size_t budget, LineEnd lineEnd);

  // Raises RefusedLine, at its place in the input (or the part), for the first line refused.
  std::size_t Read(const ReadProgress& progress) override;
  OutlineWriter* Text() noexcept override { return &writer_; }

private:
  const CheckedCodes& codes_;
  std::vector<std::string> files_;
  std::optional<ByteRange> range_;
  OutlineWriter writer_;
};

// Reads the file at path, of size bytes, in at most mostParts parts, and gives the parts'
// conversions in the file's order, their texts to be written in that order. Gives none, having
// written nothing, where the file is to be converted as one: it cannot be cut in two, or parts
// share a root, or a part ran out of its share or met a line longer than a part holds (the
// whole may not). Raises RefusedLine, at its place in the file, for the first line refused.
// progress is told the bytes that all parts have read, on the calling thread only. With ahead,
// as ConvertHeldParts writes ahead. Where path is standard input kept in memory, its keptBytes
// share the parts' budgets.
std::vector<std::unique_ptr<Conversion>> ConvertCodesInParts(const std::string& path, std::size_t size,
                                                             std::size_t mostParts, LineEnd lineEnd,
                                                             const CheckedCodes& codes, const ReadProgress& progress,
                                                             WritingAhead* ahead = nullptr, std::size_t keptBytes = 0);

}  // namespace pathtree::converter
