#include "converter/forms/ShownText.h"

#include <cwchar>
#include <cwctype>

namespace pathtree::converter {

namespace {

bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7f; }

void AppendOctal(char c, std::string& out) {
  const auto byte = static_cast<unsigned char>(c);
  out.push_back('\\');
  out.push_back(static_cast<char>('0' + (byte >> 6)));
  out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
  out.push_back(static_cast<char>('0' + (byte & 7)));
}

// The length of the printable character at the start of text, or 0 where none begins there.
std::size_t PrintableCharacter(std::string_view text) {
  std::mbstate_t state{};
  wchar_t character = 0;
  const std::size_t length = std::mbrtowc(&character, text.data(), text.size(), &state);
  if (length == 0 || length > text.size() || !std::iswprint(static_cast<wint_t>(character))) return 0;
  return length;
}

}  // namespace

void AppendShown(std::string_view text, std::string& out) {
  while (!text.empty()) {
    // Printable ASCII is by far the most common and is the same in every locale.
    std::size_t run = 0;
    while (run < text.size() && IsPrintableAscii(text[run])) ++run;
    out.append(text.data(), run);
    text.remove_prefix(run);
    if (text.empty()) return;
    if (const std::size_t length = PrintableCharacter(text)) {
      out.append(text.data(), length);
      text.remove_prefix(length);
      continue;
    }
    AppendOctal(text[0], out);
    text.remove_prefix(1);
  }
}

}  // namespace pathtree::converter
