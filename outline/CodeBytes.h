#pragma once
// What each byte of a path code is to the splitting, where it stands as a character by itself:
// the one table that splitting, spelling a text as a segment and the converter's look at roots
// read.

namespace pathtree {

// What a character is to the scan. A hyphen counts as a comma: converting every hyphen first
// and then scanning gives the same segments as treating both alike in one pass. Codes 1 to 32
// are blanks. NUL ends the text, whatever follows it.
enum class CharClass : unsigned char { Ordinary, Blank, Comma, Quote, End };

// The one separator that no quoting keeps in a segment: inside quotes it becomes a comma.
inline constexpr char kHyphen = '-';
inline constexpr char kQuote = '"';

// The class of each byte that stands as a character by itself.
struct ByteClasses {
  CharClass of[256];
  constexpr ByteClasses() : of{} {
    of[0] = CharClass::End;
    for (int byte = 1; byte <= 32; ++byte) of[byte] = CharClass::Blank;
    of[static_cast<unsigned char>(kHyphen)] = CharClass::Comma;
    of[static_cast<unsigned char>(',')] = CharClass::Comma;
    of[static_cast<unsigned char>(kQuote)] = CharClass::Quote;
  }
};
inline constexpr ByteClasses kByteClasses;

inline CharClass ClassOfByte(char byte) noexcept { return kByteClasses.of[static_cast<unsigned char>(byte)]; }

}  // namespace pathtree
