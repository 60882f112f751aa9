#pragma once
// Splitting one path code into its segments. Hyphens, commas and runs of blanks (codes 1 to 32)
// separate segments; a segment that begins with a double quote runs to its closing quote, with
// a doubled quote standing for one. The code ends at its first NUL.

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

// The bytes that begin a two-byte character in a double-byte code page. Such a character is
// ordinary whatever its second byte is.
using LeadBytes = std::bitset<256>;

// The lead bytes of the current LC_CTYPE locale: none in a single-byte or UTF-8 locale (UTF-8
// continuation bytes are never separators), else every byte that starts an incomplete character.
LeadBytes LocaleLeadBytes();

// How a code page groups bytes into characters, which is all that splitting and comparing need
// to know of it.
class CodePage {
public:
  enum class Rule : unsigned char {
    // Every byte is a character by itself: single-byte code pages, and UTF-8, where no byte of
    // a longer character is below 128 and so none can be taken for a separator.
    SingleBytes,
    // A lead byte and the byte after it are one character, whatever that byte is: the
    // double-byte code pages.
    LeadPairs,
    // A lead byte begins a character as long as the C library's mbrlen says; where it begins
    // none (a byte that cannot follow, or the end of the text), it is one byte: code pages with
    // longer characters, such as EUC-JP.
    LocaleLengths,
  };

  // A double-byte code page with these lead bytes; with none, a single-byte one.
  explicit CodePage(const LeadBytes& lead) : lead_(lead), rule_(lead.any() ? Rule::LeadPairs : Rule::SingleBytes) {}

  // The code page of the current LC_CTYPE locale (of this thread's locale where it has one).
  // Working it out takes 256 mbrtowc calls; it is kept per thread for the last character set
  // asked for, so that a repeated call costs one look at the locale's character set name.
  static CodePage Current();

  Rule CharacterRule() const noexcept { return rule_; }  // How characters are read.
  // The number of bytes of the character that starts at a position of text, as splitting reads
  // it; a NUL ends every character.
  std::size_t LengthAt(std::string_view text, std::size_t at) const;
  const LeadBytes& Lead() const noexcept { return lead_; }  // The bytes that begin longer characters.

private:
  CodePage(const LeadBytes& lead, Rule rule) : lead_(lead), rule_(rule) {}

  LeadBytes lead_;
  Rule rule_;
};

// The segments of one path code, in order, empty ones included. Held in one buffer so that a
// list reused for every code of a conversion stops allocating once it has grown.
class SegmentList {
public:
  std::size_t Count() const noexcept { return ends_.size(); }  // Number of segments.
  bool Empty() const noexcept { return ends_.empty(); }        // True when there is none.
  std::string_view operator[](std::size_t index) const {       // Segment at an index from 0.
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(buffer_.data() + begin, ends_[index] - begin);
  }
  void Clear() noexcept { ends_.clear(); }                      // Removes every segment.
  std::vector<std::string> ToVector() const;                    // A copy, for tests and tools.
  std::size_t MemoryUsage() const noexcept { return buffer_.capacity() + ends_.capacity() * sizeof(std::size_t); }

  // Writing segments in place, after Clear: room for a number of bytes in all, then each
  // segment closed where the writing has got to.
  char* BeginWrite(std::size_t bytes) {
    // The buffer only grows, so that a list reused for many codes never clears bytes again.
    if (buffer_.size() < bytes) buffer_.resize(bytes);
    return buffer_.data();
  }
  void CloseSegmentAt(const char* end) { ends_.push_back(static_cast<std::size_t>(end - buffer_.data())); }

private:
  std::string buffer_;             // the segments' bytes, one after another, and spare room
  std::vector<std::size_t> ends_;  // where each segment ends in buffer_
};

// Fills segments with the segments of code, its characters read by the code page's rule; the
// list's previous content is removed first.
void SplitPathCode(std::string_view code, SegmentList& segments, const CodePage& codePage);
// The same in a double-byte code page with these lead bytes (a single-byte one with none).
void SplitPathCode(std::string_view code, SegmentList& segments, const LeadBytes& leadBytes);
// The same in the code page of the current locale.
void SplitPathCode(std::string_view code, SegmentList& segments);

// Fills segments with the segments of code where only separator ends one (SplitPathCode's
// where it is empty): hyphens,
// commas, blanks and quotes are text. Empty segments are skipped (a leading separator, as in an
// absolute path, a doubled one, a trailing one). The separator matches only where a character
// of the code page begins, never in the second byte of a longer one. The code ends at its first
// NUL, as for SplitPathCode.
void SplitAtSeparator(std::string_view code, std::string_view separator, SegmentList& segments,
                      const CodePage& codePage);

// Where separator first stands in text as SplitAtSeparator finds it, where a character of the
// code page begins and whole characters spell it; npos where it stands nowhere. The whole text
// is searched, past any NUL.
std::size_t FindSeparator(std::string_view text, std::string_view separator, const CodePage& codePage);

}  // namespace pathtree
