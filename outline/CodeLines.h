#pragma once
// Code lines: where a line of a text of path codes ends, and where a NUL-ended record does.
//
// Cutting a text of path codes into lines, for every reader and counter of code lines: LF or
// CR LF ends a line and is no part of it, a last line without an end is a line too, and a CR
// that no LF follows is a byte of its line.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace pathtree {

// The length of the line end that begins at `at` in text: 1 for LF, 2 for CR LF, 0 where none
// begins there.
inline std::size_t CodeLineEndAt(std::string_view text, std::size_t at) noexcept {
  if (text[at] == '\n') return 1;
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 0;
}

// Where the text after a line begins, for a line that ends at `end` in text (at a line end, or
// at the end of the text).
inline std::size_t NextCodeLine(std::string_view text, std::size_t end) noexcept {
  return end < text.size() ? end + CodeLineEndAt(text, end) : end;
}

// The first line of a text, and where the text after it begins.
struct CodeLine {
  std::string_view code;  // the line without its end
  std::size_t next;       // past its end, or the size of the text where it has none
  bool Ended() const noexcept { return code.size() < next; }  // Whether a line end follows it.
};

inline CodeLine FirstCodeLine(std::string_view text) noexcept {
  const std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return {text, text.size()};
  // Every line end holds one LF, and its CR, where it has one, stands just before it.
  const std::size_t end = lf > 0 && CodeLineEndAt(text, lf - 1) == 2 ? lf - 1 : lf;
  return {text.substr(0, end), lf + 1};
}

// The number of lines of a text.
inline std::size_t CountCodeLines(std::string_view text) noexcept {
  const auto ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// The whole lines at the start of a piece of a longer text: up to and including its last LF;
// empty where it holds none.
inline std::string_view WholeCodeLines(std::string_view piece) noexcept {
  const std::size_t lf = piece.rfind('\n');
  return piece.substr(0, lf == std::string_view::npos ? 0 : lf + 1);
}

// What a cutter of a text given piece by piece holds between pieces: the record begun in one
// piece and not yet ended.
class BegunRecord {
public:
  bool Pending() const noexcept { return !pending_.empty(); }            // Whether one is begun.
  std::size_t PendingBytes() const noexcept { return pending_.size(); }  // Of it so far.
  // Calls take(text) for a last record that has no end, if there is one.
  template <class TakeFn>
  void Finish(TakeFn&& take) {
    if (!pending_.empty()) take(std::string_view(pending_));
    pending_.clear();
  }

protected:
  std::string pending_;
};

// Cuts a text given piece by piece into lines; a line may span any number of pieces, and the
// begun one holds no LF.
class CodeLineCutter : public BegunRecord {
public:
  // Calls line(code) for each line that the piece completes.
  template <class LineFn>
  void Feed(std::string_view piece, LineFn&& line) {
    while (!piece.empty()) {
      const CodeLine first = FirstCodeLine(piece);
      if (!first.Ended()) {
        pending_.append(piece);
        return;
      }
      if (pending_.empty()) {
        line(first.code);
      } else {
        // A CR at the end of the pending part and the LF that begins this piece end one line.
        pending_.append(piece.substr(0, first.next));
        line(FirstCodeLine(pending_).code);
        pending_.clear();
      }
      piece.remove_prefix(first.next);
    }
  }
};

// Cuts a text given piece by piece into records that end at NUL, as find -print0 and
// git ls-files -z write them: CR and LF are bytes of a record, and a last record without its
// NUL is a record too. The same calls as CodeLineCutter.
class NulRecordCutter : public BegunRecord {
public:
  // Calls record(text) for each record that the piece completes.
  template <class RecordFn>
  void Feed(std::string_view piece, RecordFn&& record) {
    for (std::size_t nul = piece.find('\0'); nul != std::string_view::npos; nul = piece.find('\0')) {
      if (pending_.empty()) {
        record(piece.substr(0, nul));
      } else {
        pending_.append(piece.substr(0, nul));
        record(std::string_view(pending_));
        pending_.clear();
      }
      piece.remove_prefix(nul + 1);
    }
    pending_.append(piece);
  }
};

}  // namespace pathtree
