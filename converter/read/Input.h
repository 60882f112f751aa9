#pragma once
// Reading the input files in turn, as one list of lines or as one text, without holding more
// than a buffer of path codes at a time.

#include "converter/read/CsvRecords.h"
#include "outline/CodeLines.h"
#include <pathtree/MemoryBudget.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace pathtree::converter {

// A file that cannot be opened or read; what() is the system's text for the error.
class InputError : public std::runtime_error {
public:
  InputError(std::string file, int error);
  // Input that cannot be read as it is asked to be; what() says why.
  InputError(std::string file, const std::string& why);
  const std::string& File() const noexcept { return file_; }

private:
  std::string file_;
};

// Input that the reading may not hold: a line of codes longer than kMaxLineBytes, or outline
// text past its budget; File() and Line() name where, what() says what.
class InputOverBudget : public std::runtime_error {
public:
  InputOverBudget(std::string file, std::size_t line, const std::string& what)
      : std::runtime_error(what), file_(std::move(file)), line_(line) {}
  const std::string& File() const noexcept { return file_; }
  std::size_t Line() const noexcept { return line_; }

private:
  std::string file_;
  std::size_t line_;
};

// The longest line of codes that the reading holds; past it InputOverBudget says "line longer
// than 16 MiB".
inline constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;
// The most memory that reading codes with lines of up to maxLineBytes takes at once, to be set
// aside from the conversion's budget: a chunk, the line being cut (with the spare room of its
// growth), and a line split on its own to check its segments (each segment its bytes and an
// 8-byte end).
constexpr std::size_t ReadingBudget(std::size_t maxLineBytes) {
  return (std::size_t{1} << 17) + 2 * maxLineBytes + 9 * maxLineBytes;
}
inline constexpr std::size_t kReadingBudget = ReadingBudget(kMaxLineBytes);
// A part of a large file, read side by side with the others, holds lines of up to this, so that
// the reading set aside for each part is small and as many parts as cores fit the budget; a
// longer line leaves the file to be read as one, up to kMaxLineBytes.
inline constexpr std::size_t kPartLineBytes = std::size_t{1} << 20;
inline constexpr std::size_t kPartReadingBudget = ReadingBudget(kPartLineBytes);
// What each builder of a file read in so many parts may take: the part's share of the
// conversion's budget, its reading set aside.
constexpr std::size_t PartBuilderBudget(std::size_t parts) {
  return kConversionMemoryBudget / parts - kPartReadingBudget;
}

// Looks at the first MiB of a file read as records ended by NUL, before any record of it is
// given: where it holds a line end and no NUL, or all of a shorter file does, the file is a list
// of lines, which -z would read as one record (a chain of all its codes).
class NulRecordsProbe {
public:
  static constexpr std::size_t kLookedAt = std::size_t{1} << 20;
  // The file's next bytes; raises InputError, naming -z, where its first MiB is a list of lines.
  void Look(std::string_view bytes, const std::string& file);
  // At the file's end: raises the same where all of it is.
  void End(const std::string& file);

private:
  bool open_ = true;  // not yet known
  bool lineEnd_ = false;
  std::size_t seen_ = 0;
};

// The name a file has in messages: standard input is "(standard input)", any other its path.
std::string DisplayName(const std::string& path);

// How far the reading has got, in bytes of all inputs; total is 0 when it is not known.
using ReadProgress = std::function<void(std::size_t done, std::size_t total)>;

// A part of one file: its bytes from begin up to end.
struct ByteRange {
  std::size_t begin;
  std::size_t end;
};

// The input files in order; none given, or "-", is standard input. Every reading leaves out a
// UTF-8 byte-order mark at the start of each file, or of standard input, where the locale's
// texts are UTF-8, also when the file is read in parts.
class InputFiles {
public:
  explicit InputFiles(std::vector<std::string> paths);
  // A part of one file, which must begin at the start of a line: read as if it were the file,
  // its lines numbered on from the linesBefore lines before it.
  InputFiles(std::string path, ByteRange range, std::size_t linesBefore = 0);

  // Hands on alone every line that holds a CR, not only those that hold a quote: in a code page
  // of longer characters a CR can be the second byte of a character, and so stand in a segment.
  void HandOnLinesWithCrAlone() noexcept { crAlone_ = true; }
  // Holds lines of up to bytes (at most kMaxLineBytes) instead of kMaxLineBytes.
  void HoldLinesUpTo(std::size_t bytes) noexcept { maxLineBytes_ = bytes; }

  // Goes through the lines of every file in turn, each with the file's name and its number in
  // the file from 1. A line ends at LF or CR LF, and a last line without an end is a line too.
  // Runs of whole lines in which no line holds a double quote go to run(text, file, number)
  // as they stand (text ends with the end of its last line, number is that of its first line),
  // which cuts them itself and gives back how many lines they held; every other line goes to
  // line(text, file, number) on its own; gives the number of lines of all files. A line longer
  // than the reading holds raises InputOverBudget. Templates, so that the calls are inlined.
  template <class RunFn, class LineFn>
  std::size_t ForEachLine(RunFn&& run, LineFn&& line, const ReadProgress& progress) {
    std::size_t done = 0;
    std::size_t lines = 0;
    const std::size_t total = TotalSize();
    for (const std::string& path : paths_) {
      const std::string name = DisplayName(path);
      std::size_t number = linesBefore_;
      const auto tooLong = [&] { return TooLong(name, number + 1); };
      auto emit = [&](std::string_view text) {
        if (text.size() > maxLineBytes_) throw tooLong();
        line(text, name, ++number);
      };
      CodeLineCutter cutter;
      ReadFile(path, done, total, progress, [&](std::string_view chunk) {
        // A line begun in an earlier chunk is finished first.
        if (cutter.Pending()) {
          const std::size_t rest = FirstCodeLine(chunk).next;
          cutter.Feed(chunk.substr(0, rest), emit);
          chunk.remove_prefix(rest);
        }
        const std::string_view whole = WholeCodeLines(chunk);
        if (!whole.empty() && !NeedsLinesAlone(whole)) {
          number += run(whole, name, number + 1);
          chunk.remove_prefix(whole.size());
        }
        cutter.Feed(chunk, emit);
        if (cutter.PendingBytes() > maxLineBytes_) throw tooLong();
        return true;
      });
      cutter.Finish(emit);
      lines += number - linesBefore_;
    }
    return lines;
  }

  // What ends a record.
  enum class RecordEnd {
    Line,       // LF or CR LF, as ForEachLine cuts lines
    Nul,        // NUL (NulRecordCutter)
    CsvRecord,  // LF or CR LF outside a quoted field (CsvRecordCutter)
  };
  // Goes through the records of every file in turn, each given alone to record(text, file,
  // number) with the file's name and the number in the file, from 1, of its first line (of the
  // record, where NUL ends them). Gives the number of lines of all files; a record longer than
  // the reading holds raises InputOverBudget.
  template <class RecordFn>
  std::size_t ForEachRecord(RecordEnd end, RecordFn&& record, const ReadProgress& progress) {
    switch (end) {
      case RecordEnd::Nul: return CutRecords<NulRecordCutter>(record, progress);
      case RecordEnd::CsvRecord: return CutRecords<CsvRecordCutter>(record, progress);
      case RecordEnd::Line: break;
    }
    return CutRecords<CodeLineCutter>(record, progress);
  }

  // One input file's share of a text read whole: its name and its number of lines.
  struct FileLines {
    std::string file;
    std::size_t lines;
  };
  // Appends every file's text to text, each cut at its first NUL (where its reading stops) and
  // ended with LF when it has no line end of its own, so that no line runs from one file into
  // the next; gives each file's lines as an outline reader counts them (CR LF, LF and CR each
  // end one). The text's buffers never take more than maxBytes, also while it grows: past them,
  // InputOverBudget "out of memory" names the line that was being read.
  std::vector<FileLines> ReadAll(std::string& text, const ReadProgress& progress, std::size_t maxBytes);

private:
  template <class Cutter, class RecordFn>
  std::size_t CutRecords(RecordFn& record, const ReadProgress& progress) {
    std::size_t done = 0;
    std::size_t records = 0;
    const std::size_t total = TotalSize();
    for (const std::string& path : paths_) {
      const std::string name = DisplayName(path);
      std::size_t number = linesBefore_;
      constexpr bool csv = std::is_same_v<Cutter, CsvRecordCutter>;
      const auto emit = [&](std::string_view text, std::size_t lines = 1) {
        if (text.size() > maxLineBytes_) throw TooLong(name, number + 1, csv);
        record(text, name, number + 1);
        number += lines;
      };
      Cutter cutter;
      NulRecordsProbe probe;
      constexpr bool probes = std::is_same_v<Cutter, NulRecordCutter>;
      ReadFile(path, done, total, progress, [&](std::string_view chunk) {
        if constexpr (probes) probe.Look(chunk, name);
        cutter.Feed(chunk, emit);
        if (cutter.PendingBytes() > maxLineBytes_) throw TooLong(name, number + 1, csv);
        return true;
      });
      if constexpr (probes) probe.End(name);
      cutter.Finish(emit);
      records += number - linesBefore_;
    }
    return records;
  }

  // Calls chunk for each piece of a file as it is read, and progress after it, until chunk
  // gives false or the file ends.
  using ChunkFn = std::function<bool(std::string_view bytes)>;
  // Whether a run of whole lines holds one that is to be handed on alone.
  bool NeedsLinesAlone(std::string_view lines) const noexcept;
  void ReadFile(const std::string& path, std::size_t& done, std::size_t total, const ReadProgress& progress,
                const ChunkFn& chunk);
  std::size_t TotalSize() const;
  // A CSV record runs on past its line where a quoted field does not close.
  InputOverBudget TooLong(const std::string& name, std::size_t line, bool csvRecord = false) const;

  std::vector<std::string> paths_;
  std::optional<ByteRange> range_;  // of the one file, where only a part is read
  std::size_t linesBefore_ = 0;     // of the file, before the part
  bool crAlone_ = false;
  std::size_t maxLineBytes_ = kMaxLineBytes;
  // A UTF-8 byte-order mark, as spreadsheets begin their exports with, is left out where texts
  // are UTF-8 (TextsAreUtf8); in every other locale its bytes are text: in GBK, Shift_JIS, Big5
  // and EUC-JP they begin a double-byte character, in a single-byte one they are three letters.
  bool skipsByteOrderMark_;
};

// The size of the input where it is one regular file, named (not standard input): only such a
// file can be cut into parts and read side by side.
std::optional<std::size_t> SizeOfSingleFile(const std::vector<std::string>& files);

// The bytes of a line of codes up to its first separator, blank or quote: where two lines differ
// in them, their roots most often differ. With a list's separator, the bytes after those of
// the separators it begins with up to the next one, or a CR, LF or NUL: its root where it is
// plain.
std::string_view RootBytesOf(std::string_view line, std::string_view separator = {});

// Where a regular file of codes of this size may be cut into up to parts parts of about equal
// size, so that they mostly share no root: the starts of the later parts, in order, each the
// start of a line past its share's end whose root (its bytes up to the first separator, blank
// or quote) differs from the root of the line before, searched up to a megabyte past the end of
// the next share; where each root's lines stand together, the first such line. The search
// reads a few small windows of the file, not the lines in between. Fewer where no root begins
// there; none where the file cannot be read. Path "-" is standard input, where it is a file. With a list's separator, roots are read as
// RootBytesOf reads them with it; with recordEnd NUL, the file is one of NUL records, which
// take the place of lines.
std::vector<std::size_t> FindSplitsBetweenRoots(const std::string& path, std::size_t size, std::size_t parts,
                                                std::string_view separator = {}, char recordEnd = '\n');

// The parts such a file is converted in, each with its share of the conversion's memory budget:
// up to mostParts, and as many as the budget has room for with each part's reading
// (kPartReadingBudget) set aside, cut as FindSplitsBetweenRoots cuts; one, the whole file, where
// it cannot be cut.
std::vector<ByteRange> PartsBetweenRoots(const std::string& path, std::size_t size, std::size_t mostParts,
                                         std::string_view separator = {}, char recordEnd = '\n');

// A large file is cut into no more parts than this, however many cores there are: past it the
// parts' shares of the budget grow too small.
inline constexpr std::size_t kMostParts = 16;

}  // namespace pathtree::converter
