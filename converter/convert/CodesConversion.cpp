/*
 * Turns path codes into outline text held in a writer, for a whole input or one byte range of a
 * file. Read readies the input for the checks before it adds any line. The route by parts runs one
 * conversion for each range and gives an empty list where the caller must convert the whole
 * instead.
 */
#include "converter/convert/CodesConversion.h"

#include "converter/convert/PartsEngine.h"
#include "converter/convert/RefusedLine.h"

#include <algorithm>
#include <new>
#include <utility>

namespace pathtree::converter {

// codes is kept by reference, so it must outlive the conversion.
CodesConversion::CodesConversion(const CheckedCodes& codes, std::vector<std::string> files, LineEnd lineEnd,
                                 std::size_t keptBytes)
    : codes_(codes), files_(std::move(files)), writer_(kConversionMemoryBudget - kReadingBudget - keptBytes, lineEnd) {}

CodesConversion::CodesConversion(const CheckedCodes& codes, std::string path, ByteRange range, std::size_t budget,
                                 LineEnd lineEnd)
    : codes_(codes), files_{std::move(path)}, range_(range), writer_(budget, lineEnd) {}

std::size_t CodesConversion::Read(const ReadProgress& progress) {
  InputFiles input = range_ ? InputFiles(files_[0], *range_) : InputFiles(files_);
  if (range_) input.HoldLinesUpTo(kPartLineBytes);
  codes_.Prepare(input);
  return codes_.AddTo(input, writer_, progress);
}

std::vector<std::unique_ptr<Conversion>> ConvertCodesInParts(const std::string& path, std::size_t size,
                                                             std::size_t mostParts, LineEnd lineEnd,
                                                             const CheckedCodes& codes, const ReadProgress& progress,
                                                             WritingAhead* ahead, std::size_t keptBytes) {
  const std::vector<ByteRange> ranges = PartsBetweenRoots(path, size, mostParts);
  if (ranges.size() < 2) return {};
  const std::size_t keptShare = keptBytes / ranges.size();
  HeldParts held = ConvertHeldParts(
      ranges, size,
      [&](const ByteRange& range, std::size_t budget) {
        // The subtraction is unsigned, so it stops at zero: a keptShare of 5 against a budget of 3
        // leaves 0.
        return std::make_unique<CodesConversion>(codes, path, range, budget - std::min(budget, keptShare), lineEnd);
      },
      progress, ahead);
  // A part that ran out of its share of the budget or met a longer line than it holds leaves
  // the whole to be converted as one.
  if (held.failure) {
    try {
      std::rethrow_exception(held.failure);
    } catch (const std::bad_alloc&) {
      return {};
    } catch (const InputOverBudget&) {
      return {};
    } catch (const RefusedLine& refused) {
      throw refused.After(held.linesBefore);
    }
  }
  if (!held.joined) return {};
  // A member is not moved implicitly on return, and a vector of unique_ptr cannot be copied.
  return std::move(held.parts);
}

}  // namespace pathtree::converter
