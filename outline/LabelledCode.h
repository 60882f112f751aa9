#pragma once
// A code read with a label separator: the code, and after the first place where whole
// characters spell the separator, its label; and which labels an outline line carries.

#include <pathtree/PathCode.h>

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

// Whether a label stands in an outline line after its segment and a tab: a CR or an LF would
// end the line, and a NUL the reading of the outline.
inline bool LabelFitsOutlineLine(std::string_view label) noexcept {
  return label.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace pathtree
