#include "converter/convert/GroupedConversion.h"

#include "converter/convert/GroupSinks.h"
#include "converter/convert/GroupedRun.h"
#include "converter/convert/PartsEngine.h"
#include "converter/convert/OneRootParts.h"
#include "converter/convert/SortedParts.h"
#include "converter/read/GroupStarts.h"
#include "converter/read/KeptInput.h"
#include "outline/WorkerPool.h"

#include <cerrno>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pathtree::converter {

namespace {

using grouped::FallBack;
using grouped::GroupedRun;
using grouped::GroupOutput;
using grouped::InputsOf;
using grouped::IsOutline;
using grouped::SkippingSink;

bool IsStdin(const std::string& path) { return path == "-"; }

// Whether the builder can read the list as its options say: any separator, letter case kept or
// ignored, lines or NUL records, merged or not, with labels or without, in any form but the codes
// of labelled nodes (which are checked whole before any is written), siblings in the order they
// come or sorted (the builder checks that they come in it), but not in the order turned round.
bool BuilderReads(const Options& options) {
  const BuildOptions& list = options.list;
  const bool labelledCodes = options.labels && options.form == OutputForm::Codes;
  return !list.reverse && !labelledCodes && !options.csv && !options.fromOutline;
}

bool IsRegular(int fd) {
  struct stat status{};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool IsRegular(const std::string& path) {
  struct stat status{};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool ReadsStdin(const Options& options) {
  for (const std::string& path : InputsOf(options))
    if (IsStdin(path)) return true;
  return false;
}

// Whether every input can be read again from where it begins: files, and standard input where
// it is one.
bool Rereadable(const Options& options) {
  for (const std::string& path : InputsOf(options))
    if (IsStdin(path) ? !IsRegular(0) : !IsRegular(path)) return false;
  return true;
}
// Whether a part's reading stopped as the list goes the tree path.
bool GoesTheTreePath(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const FallBack&) {
    return true;
  } catch (...) {
    return false;
  }
}

// A file this large is merged in parts, on a few threads, where it can be cut between roots.
constexpr std::size_t kPartsFrom = std::size_t{4} << 20;

// Merges a large file in parts, side by side on a few threads, each part with its share of the
// budget, where it can be cut between roots: where no part stops and no root of one is a root of
// another, the merged outline of the whole is the parts' outlines one after another. Gives false,
// having written nothing, where the file is to be read as one (which meets again whatever
// stopped a part, in its order). Where the first part that stopped goes the tree path, so does
// the file: whatever made it can be told from its part alone, and no line before it is refused
// (FallBack, raised having written nothing). With ahead, the outline written as it is goes to
// its file while the later parts are read, and is taken back before false or FallBack.
// Standard input kept whole, where it is the one input, is such a file, whose bytes the parts'
// budgets share.
bool ConvertInParts(const Options& options, GroupOutput& output, const ReadProgress& reading,
                    const AheadTarget* ahead, const KeptStandardInput* kept) {
  const std::vector<std::string> inputs = InputsOf(options);
  const std::optional<std::size_t> fileSize =
      kept && inputs.size() == 1 ? std::optional<std::size_t>(kept->Bytes()) : SizeOfSingleFile(options.files);
  if (options.sorted || !fileSize || *fileSize < kPartsFrom) return false;
  const std::size_t size = *fileSize;
  std::optional<WritingAhead> writing;
  if (ahead && output.WritesLines())
    writing.emplace(ahead->mark, ahead->sink, [&output](std::string_view piece) { output.AddAhead(piece); });
  const std::size_t mostParts = writing ? MostPartsWrittenAhead(size) : detail::WorkersFor(kMostParts);
  const std::vector<ByteRange> ranges = PartsBetweenRoots(inputs[0], size, mostParts, options.list.separator,
                                                          options.nullRecords ? '\0' : '\n');
  const std::size_t keptShare = kept ? kept->Bytes() / ranges.size() : 0;
  if (ranges.size() < 2) return false;
  std::vector<GroupedRun*> runs;
  const HeldParts held = ConvertHeldParts(
      ranges, size,
      [&](const ByteRange& range, std::size_t budget) {
        auto run = std::make_unique<GroupedRun>(options, output, range, budget - keptShare, 0, kPartLineBytes);
        runs.push_back(run.get());
        return run;
      },
      reading, writing ? &*writing : nullptr);
  if (!held.joined) {
    // The file and its sink were taken back; so is what the output counted and held.
    if (writing) output.TakeBack();
    if (GoesTheTreePath(held.failure)) throw FallBack();
    return false;
  }
  std::size_t written = 0;
  if (writing) {
    writing->Keep();
    written = writing->Written();
  }
  for (std::size_t part = written; part < runs.size(); ++part) runs[part]->Finish();
  output.End();
  return true;
}

}  // namespace

bool ConvertGrouped(const Options& options, ByteSink& out, const FormMaker& makeForm, const ReadProgress& reading,
                    const TreeConversion& byTree, std::size_t sortedPartBytes, std::size_t givenFrom,
                    const AheadTarget* ahead, std::size_t mostKeptBytes) {
  if (!BuilderReads(options)) return false;
  for (const std::string& path : InputsOf(options))
    if (!IsStdin(path) && !IsRegular(path)) return false;
  // Only an outline written as the input is read needs no second reading. Standard input that
  // cannot be read again is kept in memory first, where no output comes before its end anyway:
  // with --sorted every form is written as the list is read, by the tree path in the others.
  // With labels, a label that comes after its node was written is met only as it is read.
  const bool streams = options.sorted && IsOutline(options.form) && !options.labels;
  std::optional<KeptStandardInput> kept;
  if (!streams && !Rereadable(options)) {
    if (options.sorted) return false;
    kept.emplace(mostKeptBytes);
    if (!kept->Kept()) return false;
    // Past what is kept the tree path reads it all, the kept bytes first.
    if (!kept->Whole()) {
      kept->ReadOnceMore();
      byTree(out);
      return true;
    }
  }
  const off_t start = ReadsStdin(options) && !streams ? ::lseek(0, 0, SEEK_CUR) : 0;
  std::size_t written = 0;
  try {
    GroupOutput output(options, out, makeForm);
    try {
      if (ConvertSortedInParts(options, output, reading, sortedPartBytes, givenFrom)) return true;
      if (grouped::ConvertOneRootInParts(options, output, reading, sortedPartBytes, givenFrom, ahead)) return true;
      if (ConvertInParts(options, output, reading, ahead, kept ? &*kept : nullptr)) return true;
      // The bytes kept share the budget with the builder.
      GroupedRun run(options, output, std::nullopt,
                     kConversionMemoryBudget - kReadingBudget - (kept ? kept->Bytes() : 0));
      run.GiveTextFrom(givenFrom);
      run.Read(reading);
      run.Finish();
      output.End();
      return true;
    } catch (const FallBack&) {
      written = output.Written();
    }
  } catch (const std::bad_alloc&) {
    // Merging alone, nothing has been written yet.
    if (options.sorted) throw;
  }
  if (ReadsStdin(options) && ::lseek(0, start, SEEK_SET) != start) throw InputError(DisplayName("-"), errno);
  // The tree path takes the place of the bytes kept as it reads them.
  if (kept) kept->ReadOnceMore();
  SkippingSink rest(out, written);
  byTree(rest);
  return true;
}

}  // namespace pathtree::converter
