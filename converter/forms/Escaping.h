#pragma once
// Appending a text with some of its bytes escaped, as JSON strings and HTML text need.

#include <array>
#include <string>
#include <string_view>

namespace pathtree::converter {

// Which bytes stand as they are, by their value.
using PlainBytes = std::array<bool, 256>;

// Appends text to out: runs of plain bytes whole, every other byte as escape writes it.
inline void AppendEscaped(std::string_view text, std::string& out, const PlainBytes& plain,
                          void (*escape)(char byte, std::string& out)) {
  while (!text.empty()) {
    std::size_t run = 0;
    while (run < text.size() && plain[static_cast<unsigned char>(text[run])]) ++run;
    out.append(text.data(), run);
    if (run == text.size()) return;
    escape(text[run], out);
    text.remove_prefix(run + 1);
  }
}

}  // namespace pathtree::converter
