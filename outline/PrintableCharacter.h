#pragma once
// Which bytes stand as they are where a text is shown to a person: a character that the current
// locale (LC_CTYPE) decodes and counts as printable. The drawing and the messages escape the
// rest, each in its own notation.

#include <cstddef>
#include <cwchar>
#include <cwctype>
#include <string_view>

namespace pathtree::detail {

// The length of the printable character at the start of text, or 0 where none begins there.
inline std::size_t PrintableCharacterLength(std::string_view text) {
  std::mbstate_t state{};
  wchar_t character = 0;
  const std::size_t length = std::mbrtowc(&character, text.data(), text.size(), &state);
  if (length == 0 || length > text.size() || !std::iswprint(static_cast<wint_t>(character))) return 0;
  return length;
}

}  // namespace pathtree::detail
