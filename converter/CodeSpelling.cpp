#include "converter/CodeSpelling.h"

#include <cstdio>

namespace pathtree::converter {

namespace {

bool IsBlank(unsigned char byte) { return byte >= 1 && byte <= 32; }

// What a text holds, read one character at a time as the splitter reads it.
struct TextTraits {
  bool unspellable = false;  // a hyphen, which always separates, or a NUL, which ends a code
  bool needsQuotes = false;
  bool endsInLoneLead = false;
};

TextTraits Traits(std::string_view text, const CodePage& codePage) {
  TextTraits traits;
  traits.needsQuotes = text.empty();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = codePage.LengthAt(text, at);
    const auto byte = static_cast<unsigned char>(text[at]);
    // A byte of a longer character is never a separator.
    if (length == 1) {
      if (byte == '-' || byte == 0) traits.unspellable = true;
      if (byte == ',' || byte == '"' || IsBlank(byte)) traits.needsQuotes = true;
      // In a double-byte code page a lead byte takes whatever byte follows it in the code.
      if (at + 1 == text.size() && codePage.CharacterRule() == CodePage::Rule::LeadPairs && codePage.Lead()[byte])
        traits.endsInLoneLead = true;
    }
    at += length;
  }
  return traits;
}

}  // namespace

bool FitsOutlineLine(std::string_view segment) {
  if (segment.starts_with('\t') || segment.starts_with(' ')) return false;
  return segment.find_first_of("\r\n") == std::string_view::npos;
}

bool SpellSegment(std::string_view text, bool last, const CodePage& codePage, std::string& code) {
  const TextTraits traits = Traits(text, codePage);
  if (traits.unspellable) return false;
  if (traits.endsInLoneLead && (traits.needsQuotes || !last)) return false;
  if (!traits.needsQuotes) {
    code.append(text);
    return true;
  }
  code.push_back('"');
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = codePage.LengthAt(text, at);
    code.append(text.substr(at, length));
    if (length == 1 && text[at] == '"') code.push_back('"');
    at += length;
  }
  code.push_back('"');
  return true;
}

std::string Printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') shown += "\\t";
    else if (c == '\r') shown += "\\r";
    else if (c == '\n') shown += "\\n";
    else if (c == '\\') shown += "\\\\";
    else if (byte < 32 || byte == 127) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

}  // namespace pathtree::converter
