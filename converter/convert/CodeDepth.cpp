#include "converter/convert/CodeDepth.h"
#include "converter/convert/RefusedLine.h"

#include <pathtree/SegmentText.h>
#include "outline/CodeLines.h"

#include <algorithm>
#include <cstring>

namespace pathtree::converter {

std::string TooDeepText(std::string_view kind, const std::string& shown, std::size_t levels) {
  return std::string(kind) + " \"" + shown + "\" is " + std::to_string(levels) + " levels deep; --codes writes at most " +
         std::to_string(kMostCodeLevels) + " (-L shows fewer)";
}

void CheckCodeDepth(std::string_view lines, const std::string& file, std::size_t number, const CodePage& codePage,
                    SegmentList& segments, std::string_view separator) {
  // A line that begins at `at` is short where an LF stands in the window of kMostCodeLevels
  // bytes from there, and so is every line after it that begins in the window: the search goes
  // on after the window's last LF, a look or so for each window, not one for each line.
  std::size_t at = 0;
  while (lines.size() - at >= kMostCodeLevels) {
    if (const void* lf = ::memrchr(lines.data() + at, '\n', kMostCodeLevels)) {
      at = static_cast<std::size_t>(static_cast<const char*>(lf) - lines.data()) + 1;
      continue;
    }
    const CodeLine line = FirstCodeLine(lines.substr(at));
    SplitAtSeparator(line.code, separator, segments, codePage);
    if (segments.Count() > kMostCodeLevels) {
      const auto before = static_cast<std::size_t>(std::count(lines.begin(), lines.begin() + at, '\n'));
      throw RefusedLine(file, number + before, TooDeepText("code", Printable(line.code, codePage), segments.Count()));
    }
    at += line.next;
  }
}

}  // namespace pathtree::converter
