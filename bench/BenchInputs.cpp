/*
 * Makes benchmark inputs on demand and caches them by requested size in function-local maps. An
 * outline comes from generated codes run through the builder, then is scanned once for its line
 * and item-byte counts. Entries are never erased and map nodes do not move, so returned references
 * stay valid as other sizes are added.
 */
#include "bench/BenchInputs.h"

#include <pathtree/OutlineBuilder.h>

#include <algorithm>
#include <map>
#include <string_view>

namespace pathtree {

namespace {

OutlineText MakeOutline(std::size_t lineCount) {
  OutlineText outline;
  outline.text = BuildOutline(GenerateCodesWithPrefixes(lineCount).codes)->DataString();
  std::size_t at = 0;
  while (at < outline.text.size()) {
    const std::size_t end = outline.text.find("\r\n", at);
    const std::string_view line = std::string_view(outline.text).substr(at, end - at);
    // For two tabs and "ab" this adds 4 - 2 = 2; a line of tabs alone finds npos, which min cuts
    // to the line's size, adding 0.
    outline.itemBytes += line.size() - std::min(line.find_first_not_of('\t'), line.size());
    ++outline.lines;
    at = end == std::string::npos ? outline.text.size() : end + 2;
  }
  return outline;
}

}  // namespace

const CodeList& CodesOf(std::size_t codeCount) {
  static std::map<std::size_t, CodeList> made;
  auto found = made.find(codeCount);
  if (found == made.end()) found = made.emplace(codeCount, GenerateCodes(codeCount)).first;
  return found->second;
}

const OutlineText& OutlineOf(std::size_t lineCount) {
  static std::map<std::size_t, OutlineText> made;
  auto found = made.find(lineCount);
  if (found == made.end()) found = made.emplace(lineCount, MakeOutline(lineCount)).first;
  return found->second;
}

}  // namespace pathtree
