// Which segments outline text carries, spelling a text as a segment, and showing it in a message.
#include <pathtree/SegmentText.h>

#include <pathtree/Errors.h>
#include "outline/CodeBytes.h"
#include "outline/PrintableCharacter.h"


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

void AppendEscaped(char c, std::string& shown) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\t') shown += "\\t";
  else if (c == '\r') shown += "\\r";
  else if (c == '\n') shown += "\\n";
  else if (c == '\\') shown += "\\\\";
  else shown.append({'\\', 'x', kHex[byte >> 4], kHex[byte & 15]});
}

// The length of the character at the start of text where it stands as it is in a message: a
// printable character of the current locale; else 0.
std::size_t ShownLength(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (first < 0x80) return first >= 0x20 && first < 0x7f && first != '\\' ? 1 : 0;
  return detail::PrintableCharacterLength(text);
}

}  // namespace

std::string Printable(std::string_view text, const CodePage& codePage) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    if (characters == kShownCharacters) return shown + "...";
    // A printable character of the locale stands as it is; where the code page reads longer
    // characters, only one that it reads as the same character, so that no lead byte takes
    // the quote after it. Anything else goes byte by byte, escaped.
    const std::size_t printable = ShownLength(text.substr(at));
    if (printable != 0 && (codePage.CharacterRule() == CodePage::Rule::SingleBytes ||
                           printable == codePage.LengthAt(text, at))) {
      shown.append(text.substr(at, printable));
      at += printable;
      continue;
    }
    AppendEscaped(text[at], shown);
    ++at;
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
