// Reading a list's plain codes in place: segments that end only at the list's separator.
#include "outline/PlainCodeReader.h"

#include <cstring>

namespace pathtree {

PlainCodeReader::PlainCodeReader(const CodePage& codePage, std::string_view separator)
    : codePage_(codePage), separator_(separator), gap_(separator.empty() ? 1 : separator.size()) {
  if (separator_.empty()) return;
  // A separator that a line end, the end of a code or a longer character can take part in is
  // left to the splitting, which reads characters.
  separatesPlainly_ = true;
  for (const char c : separator_) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n' || c == '\0' || codePage_.Lead()[byte]) separatesPlainly_ = false;
  }
  for (std::size_t byte = 0; byte < 256; ++byte)
    if (codePage_.Lead()[byte]) kinds_[byte] = Kind::NotPlain;
  kinds_[0] = Kind::NotPlain;
  kinds_[static_cast<unsigned char>('\r')] = Kind::Cr;
  kinds_[static_cast<unsigned char>('\n')] = Kind::Lf;
  kinds_[static_cast<unsigned char>(separator_[0])] = Kind::SeparatorStart;
}

std::size_t PlainCodeReader::SeparatorsAt(std::string_view text, std::size_t at) const noexcept {
  while (text.size() - at >= gap_ && std::memcmp(text.data() + at, separator_.data(), gap_) == 0) at += gap_;
  return at;
}

// Every separator found from `from` on is one that SplitAtSeparator finds: `from` is the code's
// start or just past a separator, where it resumes too, and each byte before it is a character.
PlainEnds PlainCodeReader::FindSeparatedEnds(std::string_view text, std::size_t from, std::size_t first) noexcept {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  std::size_t count = first;
  std::size_t begin = from;  // of the segment being read
  std::size_t at = from;
  while (at < size) {
    switch (kinds_[static_cast<unsigned char>(bytes[at])]) {
      case Kind::Text: ++at; continue;
      case Kind::SeparatorStart:
        if (size - at >= gap_ && std::memcmp(bytes + at, separator_.data(), gap_) == 0) {
          // An empty segment between two separators is left to the splitting, which skips it.
          if (at == begin) return {0, at};
          ends_[count++] = at;
          at += gap_;
          begin = at;
          continue;
        }
        ++at;
        continue;
      case Kind::Cr:
        if (at + 1 < size && bytes[at + 1] == '\n') break;
        ++at;
        continue;
      case Kind::Lf: break;
      case Kind::NotPlain: return {0, at};
    }
    break;
  }
  // Separators that end the code end its last segment.
  if (at > begin) ends_[count++] = at;
  return {count, at};
}

}  // namespace pathtree
