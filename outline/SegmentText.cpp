// Which segments outline text carries, spelling a text as a segment, and showing it in a message.
#include <pathtree/SegmentText.h>

#include <pathtree/Errors.h>
#include "outline/CodeBytes.h"

#include <cstdio>

namespace pathtree {

namespace {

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
      const CharClass kind = ClassOfByte(text[at]);
      if (text[at] == kHyphen || kind == CharClass::End) traits.unspellable = true;
      if (kind == CharClass::Comma || kind == CharClass::Quote || kind == CharClass::Blank) traits.needsQuotes = true;
      // In a double-byte code page a lead byte takes whatever byte follows it in the code.
      if (at + 1 == text.size() && codePage.CharacterRule() == CodePage::Rule::LeadPairs && codePage.Lead()[byte])
        traits.endsInLoneLead = true;
    }
    at += length;
  }
  return traits;
}

// The codes given as strings and as views take one check.
template <class Code>
void CheckCodes(std::span<const Code> pathCodes) {
  const CodePage codePage = CodePage::Current();
  SegmentList segments;
  for (std::size_t code = 0; code < pathCodes.size(); ++code) {
    // Unquoted, a blank ends a segment, so only a quote, or a CR or LF that a longer character
    // takes as its second byte, can put one where an outline line cannot carry it.
    if (pathCodes[code].find_first_of("\"\r\n") == std::string_view::npos) continue;
    SplitPathCode(pathCodes[code], segments, codePage);
    for (std::size_t segment = 0; segment < segments.Count(); ++segment)
      if (!FitsOutlineLine(segments[segment]))
        throw EUncarriedSegment(code + 1, segment + 1, segments[segment], Printable(segments[segment], codePage));
  }
}

}  // namespace

bool FitsOutlineLine(std::string_view segment) {
  if (segment.starts_with('\t') || segment.starts_with(' ')) return false;
  return segment.find_first_of("\r\n") == std::string_view::npos;
}

void CheckSegmentsFitOutlineLines(std::span<const std::string> pathCodes) { CheckCodes(pathCodes); }
void CheckSegmentsFitOutlineLines(std::span<const std::string_view> pathCodes) { CheckCodes(pathCodes); }

bool SpellSegment(std::string_view text, bool last, const CodePage& codePage, std::string& code) {
  const TextTraits traits = Traits(text, codePage);
  if (traits.unspellable) return false;
  if (traits.endsInLoneLead && !last) return false;
  if (!traits.needsQuotes) {
    code.append(text);
    return true;
  }
  code.push_back(kQuote);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = codePage.LengthAt(text, at);
    code.append(text.substr(at, length));
    if (length == 1 && text[at] == kQuote) code.push_back(kQuote);
    at += length;
  }
  if (!traits.endsInLoneLead) code.push_back(kQuote);
  return true;
}

namespace {

bool IsControl(unsigned char byte) { return byte < 32 || byte == 127; }

void AppendEscaped(char c, std::string& shown) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\t') shown += "\\t";
  else if (c == '\r') shown += "\\r";
  else if (c == '\n') shown += "\\n";
  else if (c == '\\') shown += "\\\\";
  else if (IsControl(byte) || byte >= 128) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    shown += escape;
  } else {
    shown.push_back(c);
  }
}

// Whether a character is shown as it stands: a longer character whose bytes after the first
// are all printable, or one printable byte that begins no longer character.
bool ShownAsItIs(std::string_view character, const CodePage& codePage) {
  const auto first = static_cast<unsigned char>(character[0]);
  if (character.size() == 1)
    return !IsControl(first) && character[0] != '\\' &&
           (codePage.CharacterRule() == CodePage::Rule::SingleBytes || !codePage.Lead()[first]);
  for (std::size_t at = 1; at < character.size(); ++at)
    if (IsControl(static_cast<unsigned char>(character[at]))) return false;
  return true;
}

}  // namespace

std::string Printable(std::string_view text, const CodePage& codePage) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    if (characters == kShownCharacters) return shown + "...";
    const std::string_view character = text.substr(at, codePage.LengthAt(text, at));
    if (ShownAsItIs(character, codePage)) shown.append(character);
    else
      for (const char c : character) AppendEscaped(c, shown);
    at += character.size();
  }
  return shown;
}

bool SpellSegmentBetween(std::string_view text, std::string_view separator, bool last, const CodePage& codePage,
                         std::string& code) {
  if (separator.empty()) return SpellSegment(text, last, codePage, code);
  thread_local SegmentList segments;
  SplitAtSeparator(text, separator, segments, codePage);
  if (segments.Count() != 1 || segments[0] != text) return false;
  code.append(text);
  return true;
}

}  // namespace pathtree
