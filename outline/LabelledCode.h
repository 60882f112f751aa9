#pragma once
// A code read with a label separator: the code, and after the first place where whole
// characters spell the separator, its label; and which labels an outline line carries.

#include <pathtree/PathCode.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

namespace pathtree {

struct LabelledCode {
  std::string_view code;
  std::optional<std::string_view> label;  // none where the separator does not stand in it
};

inline LabelledCode CutLabel(std::string_view line, std::string_view separator, const CodePage& codePage) {
  const std::size_t at = FindSeparator(line, separator, codePage);
  if (at == std::string_view::npos) return {line, std::nullopt};
  return {line.substr(0, at), line.substr(at + separator.size())};
}

// The first line of a text, as FirstCodeLine cuts it, cut at a label separator of one byte, not
// a CR or an LF, in a code page whose every byte is a character: the line's bytes read once.
struct LabelledLine {
  LabelledCode cut;
  std::size_t next;  // where the text after the line begins
};

inline LabelledLine FirstLabelledLine(std::string_view text, char separator) noexcept {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* at = begin;
  while (at < end && *at != separator && *at != '\n') ++at;
  const char* const codeEnd = at;
  if (at < end && *at == separator) {
    // Most labels are short: their first bytes are looked at one by one, the rest by memchr.
    const char* const near = at + std::min<std::ptrdiff_t>(end - at, 24);
    for (++at; at < near && *at != '\n';) ++at;
    if (at == near && at < end) {
      const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
      at = lf ? static_cast<const char*>(lf) : end;
    }
  }
  const std::size_t next = at < end ? static_cast<std::size_t>(at - begin) + 1 : text.size();
  // The CR of a CR LF belongs to the line end.
  const char* lineEnd = at < end && at > begin && at[-1] == '\r' ? at - 1 : at;
  if (codeEnd == at) return {{std::string_view(begin, static_cast<std::size_t>(lineEnd - begin)), std::nullopt}, next};
  return {{std::string_view(begin, static_cast<std::size_t>(codeEnd - begin)),
           std::string_view(codeEnd + 1, static_cast<std::size_t>(lineEnd - codeEnd - 1))},
          next};
}

// Whether a label stands in an outline line after its segment and a tab: a CR or an LF would
// end the line, and a NUL the reading of the outline.
inline bool LabelFitsOutlineLine(std::string_view label) noexcept {
  // A byte at a time: find_first_of would look each byte up in the three.
  for (const char c : label)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

}  // namespace pathtree
