#pragma once
// Cutting outline text into lines, shared by the loader and by anything that must read outline
// text the same way: CR LF, LF and CR each end one line, NUL ends the whole text, and a line end
// at the very end makes no empty line after it.

#include <cstddef>
#include <string_view>

namespace pathtree {

// Gives the lines of a text one at a time, as views into it.
class OutlineLineReader {
public:
  explicit OutlineLineReader(std::string_view text) noexcept : text_(text) {}

  // Puts the next line into line and gives true, or gives false when no line is left.
  bool Next(std::string_view& line) noexcept {
    if (at_ >= text_.size() || text_[at_] == '\0') return false;
    std::size_t end = at_;
    // Only bytes up to CR can end a line, so most bytes are passed after one comparison.
    while (end < text_.size() && !EndsLine(text_[end])) ++end;
    line = text_.substr(at_, end - at_);
    at_ = end;
    if (at_ < text_.size() && text_[at_] == '\r') ++at_;
    if (at_ < text_.size() && text_[at_] == '\n') ++at_;
    return true;
  }

private:
  static bool EndsLine(char c) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= '\r' && (byte == '\r' || byte == '\n' || byte == '\0');
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The number of line ends of a text as the loader cuts it into lines (CR LF, LF and a lone CR
// each end one), up to its first NUL: its number of lines where its last line has an end, and
// the number before the line it stops in where it is cut short.
inline std::size_t CountOutlineLineEnds(std::string_view text) noexcept {
  OutlineLineReader lines(text);
  std::string_view line;
  std::size_t ends = 0;
  while (lines.Next(line)) {
    const std::size_t after = static_cast<std::size_t>(line.data() - text.data()) + line.size();
    if (after < text.size() && (text[after] == '\r' || text[after] == '\n')) ++ends;
  }
  return ends;
}

}  // namespace pathtree
