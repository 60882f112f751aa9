#pragma once
// Splitting one path code into its segments. Hyphens, commas and runs of blanks (codes 1 to 32)
// separate segments; a segment that begins with a double quote runs to its closing quote, with
// a doubled quote standing for one. The code ends at its first NUL.

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The bytes that begin a two-byte character in the code page in force. Such a character is
// ordinary whatever its second byte is.
using LeadBytes = std::bitset<256>;

// The lead bytes of the current LC_CTYPE locale: none in a single-byte or UTF-8 locale (UTF-8
// continuation bytes are never separators), else every byte that starts an incomplete character.
LeadBytes LocaleLeadBytes();

// The segments of one path code, in order, empty ones included. Held in one buffer so that a
// list reused for every code of a conversion stops allocating once it has grown.
class SegmentList {
public:
  std::size_t Count() const noexcept { return ends_.size(); }  // Number of segments.
  bool Empty() const noexcept { return ends_.empty(); }        // True when there is none.
  std::string_view operator[](std::size_t index) const;        // Segment at an index from 0.
  void Clear() noexcept;                                        // Removes every segment.
  void Add(std::string_view segment);                           // Appends a whole segment.
  std::vector<std::string> ToVector() const;                    // A copy, for tests and tools.

  // Building a segment piece by piece: bytes go to the open segment until it is closed.
  void AppendToOpen(std::string_view bytes) { text_.append(bytes); }
  void AppendToOpen(char byte) { text_.push_back(byte); }
  void CloseSegment() { ends_.push_back(text_.size()); }

private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

// Fills segments with the segments of code; its previous content is removed first.
void SplitPathCode(std::string_view code, SegmentList& segments, const LeadBytes& leadBytes);
// The same with the lead bytes of the current locale.
void SplitPathCode(std::string_view code, SegmentList& segments);
