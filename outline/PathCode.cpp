#include "outline/PathCode.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

std::vector<std::string> SegmentList::ToVector() const {
  std::vector<std::string> copy;
  copy.reserve(Count());
  for (std::size_t i = 0; i < Count(); ++i) copy.emplace_back((*this)[i]);
  return copy;
}

LeadBytes LocaleLeadBytes() {
  LeadBytes lead;
  if (MB_CUR_MAX == 1 || std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return lead;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char c = static_cast<char>(byte);
    std::mbstate_t state{};
    wchar_t wide = 0;
    if (std::mbrtowc(&wide, &c, 1, &state) == static_cast<std::size_t>(-2)) lead.set(static_cast<std::size_t>(byte));
  }
  return lead;
}

namespace {

// What a character is to the scan. A hyphen counts as a comma: converting every hyphen first
// and then scanning gives the same segments as treating both alike in one pass. NUL ends the
// text, whatever follows it.
enum class CharClass : unsigned char { Ordinary, Blank, Comma, Quote, End };

// The class of each byte that stands as a character by itself.
struct ByteClasses {
  CharClass of[256];
  constexpr ByteClasses() : of{} {
    of[0] = CharClass::End;
    for (int byte = 1; byte <= 32; ++byte) of[byte] = CharClass::Blank;
    of[static_cast<unsigned char>('-')] = CharClass::Comma;
    of[static_cast<unsigned char>(',')] = CharClass::Comma;
    of[static_cast<unsigned char>('"')] = CharClass::Quote;
  }
};
constexpr ByteClasses kByteClasses;

// Reads the segments of one code, one character at a time; a two-byte character is one.
// The code is copied into the list's buffer with a NUL after it, and its segments are written
// over it in place: no segment is longer than its source, so writing never overtakes reading,
// and the NUL, which ends the text wherever it stands, stops every loop without a bounds check.
// A code page without lead bytes gets its own instance, free of the per-byte lead test.
template <bool kWithLeadBytes>
void ScanSegments(std::string_view code, const LeadBytes& lead, SegmentList& out) {
  char* const buffer = out.BeginWrite(code.size() + 1);
  std::memcpy(buffer, code.data(), code.size());
  buffer[code.size()] = '\0';
  const char* read = buffer;
  char* write = buffer;

  // Whether the character at p is two bytes long (a lead byte just before the end is alone).
  auto isPair = [&lead](const char* p) {
    return kWithLeadBytes && lead[static_cast<unsigned char>(*p)] && p[1] != '\0';
  };
  auto classAt = [&](const char* p) {
    return isPair(p) ? CharClass::Ordinary : kByteClasses.of[static_cast<unsigned char>(*p)];
  };
  auto copyCharacter = [&] {
    if (isPair(read)) *write++ = *read++;
    *write++ = *read++;
  };
  auto skipBlanks = [&] {
    while (classAt(read) == CharClass::Blank) ++read;
  };
  auto readUnquoted = [&] {
    for (CharClass c = classAt(read); c == CharClass::Ordinary || c == CharClass::Quote; c = classAt(read))
      copyCharacter();
  };
  // From an opening quote to the closing one, or to the end of the text when none comes.
  auto readQuoted = [&] {
    ++read;
    for (CharClass c = classAt(read); c != CharClass::End; c = classAt(read)) {
      if (c == CharClass::Quote) {
        const bool doubled = classAt(read + 1) == CharClass::Quote;
        read += doubled ? 2 : 1;
        if (!doubled) return;
        *write++ = '"';
      } else if (c == CharClass::Comma) {
        *write++ = ',';
        ++read;
      } else {
        copyCharacter();
      }
    }
  };

  skipBlanks();
  while (classAt(read) != CharClass::End) {
    if (classAt(read) == CharClass::Quote)
      readQuoted();
    else
      readUnquoted();
    out.CloseSegmentAt(write);
    skipBlanks();
    if (classAt(read) == CharClass::Comma) {
      ++read;
      // A comma that ends the text ends with an empty segment.
      if (classAt(read) == CharClass::End) out.CloseSegmentAt(write);
      skipBlanks();
    }
  }
}

}  // namespace

void SplitPathCode(std::string_view code, SegmentList& segments, const LeadBytes& leadBytes) {
  segments.Clear();
  if (leadBytes.any())
    ScanSegments<true>(code, leadBytes, segments);
  else
    ScanSegments<false>(code, leadBytes, segments);
}

void SplitPathCode(std::string_view code, SegmentList& segments) {
  SplitPathCode(code, segments, LocaleLeadBytes());
}
