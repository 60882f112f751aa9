#pragma once
// The fixes that the converter's messages suggest for input it refuses, appended to the
// library's own words, each beginning with a blank so that "" adds nothing.

#include <cstddef>
#include <string>
#include <string_view>

namespace pathtree::converter {

// After a list's segment or label that no outline line can carry: the forms that write it.
extern const std::string_view kFormsThatCarryIt;

// After a level or indentation error on line `line` (from 1) of outline text read with `indent`
// blanks to a level: where that line is indented by blanks alone, the --indent that the text's
// blank indentations share (their greatest common divisor), if it is not the one given and
// makes more than one blank a level; else "".
std::string IndentHint(std::string_view text, std::size_t line, std::size_t indent);

}  // namespace pathtree::converter
