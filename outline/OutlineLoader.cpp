#include "outline/OutlineLoader.h"

#include "outline/Errors.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Cuts text into lines: CR LF, LF and CR each end one line, NUL ends the text, and a line end at
// the very end makes no empty line after it.
std::vector<std::string_view> CutLines(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // A plain loop: find_first_of calls memchr on its set for every byte of the text.
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(text.substr(at, end - at));
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

std::size_t LevelOf(std::string_view line) {
  std::size_t level = 0;
  while (level < line.size() && (line[level] == '\t' || line[level] == ' ')) ++level;
  return level;
}

std::string LevelFailure(std::size_t level, std::string_view item) {
  std::string message = "Invalid level (" + std::to_string(level) + ") for item \"";
  message.append(item);
  message.push_back('"');
  return message;
}

// Adds one node per line, each placed by its level against the node added before it.
void AddNodes(TTreeNodes& tree, const std::vector<std::string_view>& lines) {
  TTreeNode previous;
  for (const std::string_view line : lines) {
    const std::size_t level = LevelOf(line);
    const std::string_view item = line.substr(level);
    if (!previous) {
      previous = tree.AddChild(TTreeNode(), item);
      continue;
    }
    const auto depth = static_cast<std::size_t>(previous.Level());
    if (level == depth + 1) {
      previous = tree.AddChild(previous, item);
      continue;
    }
    if (level > depth + 1) throw ETreeViewError(LevelFailure(level, item));
    // A sibling of the previous node's ancestor at this level (or of the previous node itself).
    TTreeNode sibling = previous;
    for (std::size_t up = depth; up > level; --up) sibling = sibling.Parent();
    previous = tree.AddChild(sibling.Parent(), item);
  }
}

// Steps 1 to 6 of a load; the source lines and the suspension end with this call, whichever
// way it ends.
void LoadLines(TTreeNodes& tree, TStringStream& source) {
  DrawingSuspension suspension(tree);
  tree.Clear();
  const std::string_view text = source.ReadToEnd();
  const std::vector<std::string_view> lines = CutLines(text);
  // Room for the item texts only: indentation and line ends belong to no node, and a deep
  // outline is mostly indentation.
  std::size_t itemBytes = 0;
  for (const std::string_view line : lines) itemBytes += line.size() - LevelOf(line);
  tree.Reserve(lines.size(), itemBytes);
  AddNodes(tree, lines);
}

}  // namespace

void LoadOutline(TTreeNodes& tree, TStringStream& source) {
  try {
    LoadLines(tree, source);
  } catch (...) {
    // Drawing has resumed by now; the view repaints what the failed load left.
    tree.MarkForRepaint();
    throw;
  }
}
