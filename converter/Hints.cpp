/*
 * Works out which --indent a refused outline text seems to want, by reading the text again from
 * its start and comparing the leading blanks of its lines.
 */
#include "converter/Hints.h"

#include "outline/OutlineLineReader.h"

#include <numeric>

namespace pathtree::converter {

const std::string_view kFormsThatCarryIt = " (--tree, --json, --html or --codes can carry it)";

namespace {

// The leading blanks of a line, or 0 where a tab stands among its leading blanks and tabs.
std::size_t BlanksBefore(std::string_view line) {
  std::size_t blanks = 0;
  while (blanks < line.size() && line[blanks] == ' ') ++blanks;
  return blanks < line.size() && line[blanks] == '\t' ? 0 : blanks;
}

}  // namespace

std::string IndentHint(std::string_view text, std::size_t line, std::size_t indent) {
  OutlineLineReader lines(text);
  std::size_t shared = 0;
  bool lineIndentedByBlanks = false;
  std::size_t number = 0;
  for (std::string_view next; lines.Next(next);) {
    const std::size_t blanks = BlanksBefore(next);
    if (++number == line) lineIndentedByBlanks = blanks > 0;
    // gcd(0, n) is n, so the first indentation replaces the starting 0, and lines that
    // BlanksBefore() counts as 0 change nothing: 4, 0 and 6 give 4, 4, then 2.
    shared = std::gcd(shared, blanks);
  }
  if (!lineIndentedByBlanks || shared <= 1 || shared == indent) return "";
  return " (indented by blanks? try --indent=" + std::to_string(shared) + ")";
}

}  // namespace pathtree::converter
