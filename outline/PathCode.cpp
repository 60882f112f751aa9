// Splitting path codes into segments, and finding the segment ends of a plain code in place.
#include <pathtree/PathCode.h>

#include "outline/CodeBytes.h"
#include "outline/CodeLines.h"
#include "outline/PlainCodeReader.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

namespace pathtree {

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

CodePage::Rule RuleOf(const LeadBytes& lead) {
  if (lead.none()) return CodePage::Rule::SingleBytes;
  // Where no character is longer than two bytes, a lead byte always takes the byte after it.
  return MB_CUR_MAX == 2 ? CodePage::Rule::LeadPairs : CodePage::Rule::LocaleLengths;
}

// The character set name and the longest character of the locale that a code page was worked
// out for: the two fix how bytes group into characters.
struct CodePageCache {
  char codeset[48] = {};
  std::size_t longest = 0;
  LeadBytes lead;
  CodePage::Rule rule = CodePage::Rule::SingleBytes;
};

}  // namespace

CodePage CodePage::Current() {
  thread_local CodePageCache cache;
  const char* const codeset = nl_langinfo(CODESET);
  const std::size_t longest = MB_CUR_MAX;
  if (cache.longest != longest || std::strcmp(cache.codeset, codeset) != 0) {
    cache.lead = LocaleLeadBytes();
    cache.rule = RuleOf(cache.lead);
    // A name too long to keep is worked out again on every call.
    const bool keep = std::strlen(codeset) < sizeof cache.codeset;
    std::strcpy(cache.codeset, keep ? codeset : "");
    cache.longest = keep ? longest : 0;
  }
  return CodePage(cache.lead, cache.rule);
}

namespace {

// The length of the character that starts with a lead byte at p, as the C library reads it; one
// byte where it reads none. end is where the text ends.
std::size_t LocaleLength(const char* p, const char* end) {
  std::mbstate_t state{};
  const auto available = static_cast<std::size_t>(end - p);
  const std::size_t length = std::mbrlen(p, available, &state);
  if (length == 0 || length > available) return 1;  // also (size_t)-1 and -2: no character
  // NUL ends the text, so no character may reach past it.
  return std::memchr(p + 1, '\0', length - 1) ? 1 : length;
}

}  // namespace

std::size_t CodePage::LengthAt(std::string_view text, std::size_t at) const {
  const char* const p = text.data() + at;
  if (rule_ == Rule::SingleBytes || !lead_[static_cast<unsigned char>(*p)]) return 1;
  if (rule_ == Rule::LeadPairs) return at + 1 < text.size() && p[1] != '\0' ? 2 : 1;
  return LocaleLength(p, text.data() + text.size());
}

namespace {

// Reads the segments of one code, one character at a time; a longer character is one.
// The code is copied into the list's buffer with a NUL after it, and its segments are written
// over it in place: no segment is longer than its source, so writing never overtakes reading,
// and the NUL, which ends the text wherever it stands, stops every loop without a bounds check.
// Each rule gets its own instance, so that a code page without lead bytes pays no lead test.
template <CodePage::Rule kRule>
void ScanSegments(std::string_view code, const LeadBytes& lead, SegmentList& out) {
  char* const buffer = out.BeginWrite(code.size() + 1);
  std::memcpy(buffer, code.data(), code.size());
  buffer[code.size()] = '\0';
  const char* const end = buffer + code.size();
  const char* read = buffer;
  char* write = buffer;

  // The number of bytes of the character at p; a lead byte just before the end is alone.
  auto lengthAt = [&](const char* p) -> std::size_t {
    if constexpr (kRule == CodePage::Rule::SingleBytes) {
      return 1;
    } else {
      if (!lead[static_cast<unsigned char>(*p)]) return 1;
      if constexpr (kRule == CodePage::Rule::LeadPairs) return p[1] != '\0' ? 2 : 1;
      else return LocaleLength(p, end);
    }
  };
  auto classAt = [&](const char* p) {
    return lengthAt(p) > 1 ? CharClass::Ordinary : kByteClasses.of[static_cast<unsigned char>(*p)];
  };
  auto copyCharacter = [&] {
    if constexpr (kRule != CodePage::Rule::SingleBytes)
      for (std::size_t length = lengthAt(read); length > 1; --length) *write++ = *read++;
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

void SplitByRule(std::string_view code, const LeadBytes& lead, CodePage::Rule rule, SegmentList& segments) {
  segments.Clear();
  switch (rule) {
    case CodePage::Rule::SingleBytes: ScanSegments<CodePage::Rule::SingleBytes>(code, lead, segments); return;
    case CodePage::Rule::LeadPairs: ScanSegments<CodePage::Rule::LeadPairs>(code, lead, segments); return;
    case CodePage::Rule::LocaleLengths: ScanSegments<CodePage::Rule::LocaleLengths>(code, lead, segments); return;
  }
}

}  // namespace

void SplitPathCode(std::string_view code, SegmentList& segments, const CodePage& codePage) {
  SplitByRule(code, codePage.Lead(), codePage.CharacterRule(), segments);
}

void SplitPathCode(std::string_view code, SegmentList& segments, const LeadBytes& leadBytes) {
  SplitByRule(code, leadBytes, leadBytes.any() ? CodePage::Rule::LeadPairs : CodePage::Rule::SingleBytes, segments);
}

void SplitPathCode(std::string_view code, SegmentList& segments) {
  SplitPathCode(code, segments, CodePage::Current());
}

namespace {

template <CodePage::Rule kRule>
PlainEnds FindPlainEnds(std::string_view text, std::size_t from, std::span<std::size_t> ends, std::size_t first,
                        const LeadBytes& lead) {
  std::size_t count = first;
  std::size_t at = from;
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const CharClass charClass = kByteClasses.of[byte];
    if (charClass == CharClass::Comma) {
      ends[count++] = at;
      continue;
    }
    if (charClass == CharClass::Ordinary && (kRule == CodePage::Rule::SingleBytes || !lead[byte])) continue;
    if (CodeLineEndAt(text, at) > 0) break;
    return {0, at};
  }
  ends[count++] = at;
  return {count, at};
}

}  // namespace

PlainEnds FindPlainSegmentEnds(std::string_view text, std::size_t from, std::span<std::size_t> ends, std::size_t first,
                               const CodePage& codePage) {
  if (codePage.CharacterRule() == CodePage::Rule::SingleBytes)
    return FindPlainEnds<CodePage::Rule::SingleBytes>(text, from, ends, first, codePage.Lead());
  return FindPlainEnds<CodePage::Rule::LeadPairs>(text, from, ends, first, codePage.Lead());
}

void SplitAtSeparator(std::string_view code, std::string_view separator, SegmentList& segments,
                      const CodePage& codePage) {
  if (separator.empty()) return SplitPathCode(code, segments, codePage);
  segments.Clear();
  code = code.substr(0, code.find('\0'));
  char* const buffer = segments.BeginWrite(code.size());
  char* write = buffer;
  const char* segmentStart = buffer;
  const auto close = [&] {
    if (write == segmentStart) return;
    segments.CloseSegmentAt(write);
    segmentStart = write;
  };
  const bool singleBytes = codePage.CharacterRule() == CodePage::Rule::SingleBytes;
  // Whether the separator stands at a character's start: its bytes, ending where a character ends.
  const auto separatorAt = [&](std::size_t at) {
    if (code.compare(at, separator.size(), separator) != 0) return false;
    if (singleBytes) return true;
    std::size_t end = at;
    while (end < at + separator.size()) end += codePage.LengthAt(code, end);
    return end == at + separator.size();
  };
  for (std::size_t at = 0; at < code.size();) {
    if (separatorAt(at)) {
      close();
      at += separator.size();
      continue;
    }
    // Where every byte is a character, the bytes up to the next separator go at once.
    const std::size_t length =
        singleBytes ? std::min(code.find(separator, at), code.size()) - at : codePage.LengthAt(code, at);
    std::memcpy(write, code.data() + at, length);
    write += length;
    at += length;
  }
  close();
}

std::size_t FindSeparator(std::string_view text, std::string_view separator, const CodePage& codePage) {
  if (separator.empty()) return std::string_view::npos;
  if (codePage.CharacterRule() == CodePage::Rule::SingleBytes) return text.find(separator);
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, separator.size(), separator) == 0) {
      std::size_t end = at;
      while (end < at + separator.size()) end += codePage.LengthAt(text, end);
      if (end == at + separator.size()) return at;
    }
    at += codePage.LengthAt(text, at);
  }
  return std::string_view::npos;
}

}  // namespace pathtree
