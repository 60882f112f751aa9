#pragma once
// How deep a tree --codes writes. Each of its lines is a node's whole path code, so a chain of n
// levels takes some n²/2 segments: a single code of a few thousand segments, such as a list of
// lines read with -z as one record, would write gigabytes. A code or node of more levels than
// kMostCodeLevels is refused with its depth, before anything is written; -L shows such a tree
// to a depth that is.

#include <pathtree/PathCode.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pathtree::converter {

inline constexpr std::size_t kMostCodeLevels = 4096;

// What a refusal says of a code or node of so many levels: its kind ("code" or "node"), its text
// as a message shows it, its depth and the limit.
std::string TooDeepText(std::string_view kind, const std::string& shown, std::size_t levels);

// Raises RefusedLine for the first of these lines of codes, the first numbered number in file,
// that the window's splitting (or with a list's separator, SplitAtSeparator) cuts into more than
// kMostCodeLevels segments. Only a line of at least kMostCodeLevels bytes can be one, so the
// others are not split.
void CheckCodeDepth(std::string_view lines, const std::string& file, std::size_t number, const CodePage& codePage,
                    SegmentList& segments, std::string_view separator = {});

}  // namespace pathtree::converter
