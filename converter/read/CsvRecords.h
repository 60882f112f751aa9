#pragma once
// Lists as spreadsheets export them: CSV records (RFC 4180), whose first field is a path code
// and whose second is its label. Fields are separated by commas; a field that begins with a
// double quote runs to its closing quote and may hold commas, quotes (doubled) and line ends.
// Commas, quotes, CR and LF are ASCII bytes that no longer character of the locales' encodings
// (UTF-8, GBK, Shift_JIS, Big5, EUC-JP) holds, so records are read byte by byte.

#include "outline/CodeLines.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pathtree::converter {

// Cuts a text given piece by piece into CSV records: a record ends at LF or CR LF outside a
// quoted field, and a line end inside one is part of it. Calls record(text, lines) with the
// record without its end and the number of lines it spans.
class CsvRecordCutter : public BegunRecord {
public:
  template <class RecordFn>
  void Feed(std::string_view piece, RecordFn&& record) {
    std::size_t start = 0;
    for (std::size_t at = piece.find_first_of("\"\n"); at != std::string_view::npos;
         at = piece.find_first_of("\"\n", at + 1)) {
      // A doubled quote inside a quoted field closes and opens it again.
      if (piece[at] == '"') quoted_ = !quoted_;
      else if (quoted_) ++innerLineEnds_;
      else {
        End(piece.substr(start, at - start), record);
        start = at + 1;
      }
    }
    pending_.append(piece.substr(start));
  }

  // Calls record for a last record that has no end, if there is one.
  template <class RecordFn>
  void Finish(RecordFn&& record) {
    if (!pending_.empty()) End({}, record);
  }

private:
  template <class RecordFn>
  void End(std::string_view rest, RecordFn& record) {
    std::string_view text = rest;
    if (!pending_.empty()) text = std::string_view(pending_.append(rest));
    if (text.ends_with('\r')) text.remove_suffix(1);
    record(text, innerLineEnds_ + 1);
    pending_.clear();
    innerLineEnds_ = 0;
    quoted_ = false;
  }

  bool quoted_ = false;
  std::size_t innerLineEnds_ = 0;
};

// A record that is no RFC 4180 record; what() says what is wrong, and Line() on which of the
// record's lines, from 0.
class MalformedCsv : public std::runtime_error {
public:
  MalformedCsv(std::size_t line, const std::string& what) : std::runtime_error(what), line_(line) {}
  std::size_t Line() const noexcept { return line_; }

private:
  std::size_t line_;
};

// What a list takes of a record: its first field, the code, and its second, the label, where
// it has one. Fields after the second are checked and left out.
struct CsvCodeAndLabel {
  std::string_view code;
  std::optional<std::string_view> label;
};

// Reads the fields of records, one record at a time.
class CsvFieldReader {
public:
  // The code and label of a record (as CsvRecordCutter gives it), unquoted; valid until the
  // next call. Raises MalformedCsv for a quoted field that does not close, text after a
  // closing quote, or a quote in a field that is not quoted.
  CsvCodeAndLabel Read(std::string_view record);

private:
  std::string code_;
  std::string label_;
  std::string other_;
};

// Appends text to out as one CSV field: quoted, each quote doubled, where it holds a comma, a
// quote, a CR or an LF; as it is otherwise.
void AppendCsvField(std::string_view text, std::string& out);

}  // namespace pathtree::converter
