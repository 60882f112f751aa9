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
  std::string_view operator[](std::size_t index) const {       // Segment at an index from 0.
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(buffer_.data() + begin, ends_[index] - begin);
  }
  void Clear() noexcept { ends_.clear(); }                      // Removes every segment.
  std::vector<std::string> ToVector() const;                    // A copy, for tests and tools.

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

// Fills segments with the segments of code; its previous content is removed first.
void SplitPathCode(std::string_view code, SegmentList& segments, const LeadBytes& leadBytes);
// The same with the lead bytes of the current locale.
void SplitPathCode(std::string_view code, SegmentList& segments);
