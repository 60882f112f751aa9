/*
 * Walks a run of lines and throws CodeTooDeep at the first code that splits into more than
 * kMostCodeLevels segments, naming its file and line.
 */
#include "converter/CodeDepth.h"

#include <pathtree/SegmentText.h>
#include "outline/CodeLines.h"

namespace pathtree::converter {

std::string TooDeepText(std::string_view kind, const std::string& shown, std::size_t levels) {
  return std::string(kind) + " \"" + shown + "\" is " + std::to_string(levels) + " levels deep; --codes writes at most " +
         std::to_string(kMostCodeLevels) + " (-L shows fewer)";
}

void CheckCodeDepth(std::string_view lines, const std::string& file, std::size_t number, const CodePage& codePage,
                    SegmentList& segments) {
  // Each further level costs at least one separator byte: with a limit of 3, four levels need
  // three separators, so shorter text cannot be too deep and is not split.
  if (lines.size() < kMostCodeLevels) return;
  for (; !lines.empty(); ++number) {
    const CodeLine line = FirstCodeLine(lines);
    if (line.code.size() >= kMostCodeLevels) {
      SplitPathCode(line.code, segments, codePage);
      if (segments.Count() > kMostCodeLevels)
        throw CodeTooDeep(file, number, TooDeepText("code", Printable(line.code, codePage), segments.Count()));
    }
    lines.remove_prefix(line.next);
  }
}

}  // namespace pathtree::converter
