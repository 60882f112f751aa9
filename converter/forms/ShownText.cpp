/*
 * Copies printable runs whole and escapes other bytes singly, each pass shortening the text until
 * none is left.
 */
#include "converter/forms/ShownText.h"

#include "outline/PrintableCharacter.h"

namespace pathtree::converter {

namespace {

bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7f; }

void AppendOctal(char c, std::string& out) {
  // Unsigned, so that a byte from 0x80 up shifts without its sign: 0xC3 gives 3, 0, 3, written
  // \303.
  const auto byte = static_cast<unsigned char>(c);
  out.push_back('\\');
  out.push_back(static_cast<char>('0' + (byte >> 6)));
  out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
  out.push_back(static_cast<char>('0' + (byte & 7)));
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
    if (const std::size_t length = detail::PrintableCharacterLength(text)) {
      out.append(text.data(), length);
      text.remove_prefix(length);
      continue;
    }
    // Only one byte is dropped, since the next may begin a printable character of its own.
    AppendOctal(text[0], out);
    text.remove_prefix(1);
  }
}

}  // namespace pathtree::converter
