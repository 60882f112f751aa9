#pragma once
// A text as a drawing for a terminal shows it: as tree(1) shows names, every byte that is no
// part of a printable character written as a backslash and three octal digits, so that no
// control byte of a name reaches the terminal and every node stays one line.

#include <string>
#include <string_view>

namespace pathtree::converter {

// Appends text to out: each character of the current locale that is printable (iswprint) as it
// is, and each byte of any other character, or that makes none (a lone lead byte, a byte that
// does not decode), as \ooo: ESC as \033, LF as \012, a tab as \011. A backslash stands as it is.
void AppendShown(std::string_view text, std::string& out);

}  // namespace pathtree::converter
