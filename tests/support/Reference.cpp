#include "tests/support/Reference.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace pathtree {

namespace reference {

namespace {

bool IsBlank(const std::string& character) {
  const auto byte = static_cast<unsigned char>(character[0]);
  return character.size() == 1 && byte >= 1 && byte <= 32;
}

// Whether a byte alone is the start of a character that needs more bytes.
bool BeginsLongerCharacter(char byte) {
  std::mbstate_t state{};
  return std::mbrlen(&byte, 1, &state) == static_cast<std::size_t>(-2);
}

std::size_t LocaleCharacterLength(std::string_view text) {
  std::mbstate_t state{};
  const std::size_t length = std::mbrlen(text.data(), text.size(), &state);
  if (length >= 1 && length <= text.size()) return length;
  if (length == 0) return 1;  // NUL
  const bool pair = MB_CUR_MAX == 2 && BeginsLongerCharacter(text[0]) && text.size() > 1 && text[1] != '\0';
  return pair ? 2 : 1;
}

// The scan that follows the hyphen conversion: segments read from characters whose hyphens
// have already become commas.
std::vector<std::string> ScanCharacters(const std::vector<std::string>& text) {
  auto is = [&](std::size_t i, const char* c) { return i < text.size() && text[i] == c; };
  auto blank = [&](std::size_t i) { return i < text.size() && IsBlank(text[i]); };

  std::vector<std::string> segments;
  std::size_t i = 0;
  while (blank(i)) ++i;
  while (i < text.size()) {
    std::string segment;
    if (is(i, "\"")) {
      ++i;
      while (i < text.size()) {
        if (is(i, "\"") && is(i + 1, "\"")) {
          segment += '"';
          i += 2;
        } else if (is(i, "\"")) {
          ++i;
          break;
        } else {
          segment += text[i++];
        }
      }
    } else {
      while (i < text.size() && !blank(i) && !is(i, ",")) segment += text[i++];
    }
    segments.push_back(segment);
    while (blank(i)) ++i;
    if (is(i, ",")) {
      if (i + 1 == text.size()) segments.emplace_back();
      ++i;
      while (blank(i)) ++i;
    }
  }
  return segments;
}

std::vector<std::string> SplitCharacters(std::vector<std::string> characters) {
  // Splitting converts first: every hyphen that is a character by itself becomes a comma.
  for (std::string& character : characters)
    if (character == "-") character = ",";
  return ScanCharacters(characters);
}

std::string_view BeforeNul(std::string_view code) { return code.substr(0, code.find('\0')); }

// One character as the comparison sees it: lower-cased where it decodes, else its bytes.
struct Folded {
  bool decoded;
  std::wint_t lower;
  std::string bytes;
  bool operator==(const Folded&) const = default;
};

std::vector<Folded> FoldedCharacters(std::string_view text) {
  std::vector<Folded> folded;
  for (const std::string& character : LocaleCharacters(text)) {
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, character.data(), character.size(), &state);
    if (used == character.size() || (used == 0 && character.size() == 1))
      folded.push_back({true, std::towlower(static_cast<std::wint_t>(wide)), ""});
    else
      folded.push_back({false, 0, character});
  }
  return folded;
}

}  // namespace

std::vector<std::string> CharactersByLeadBytes(std::string_view text, const std::bitset<256>& lead) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = lead[static_cast<unsigned char>(text[i])] && i + 1 < text.size() ? 2 : 1;
    characters.emplace_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

std::vector<std::string> LocaleCharacters(std::string_view text) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = LocaleCharacterLength(text.substr(i));
    characters.emplace_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

std::vector<std::string> Split(std::string_view code, const std::bitset<256>& lead) {
  return SplitCharacters(CharactersByLeadBytes(BeforeNul(code), lead));
}

std::vector<std::string> Split(std::string_view code) { return SplitCharacters(LocaleCharacters(BeforeNul(code))); }

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return FoldedCharacters(a) == FoldedCharacters(b); }

std::size_t FirstUncarriedCode(const std::vector<std::string>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i)
    for (const std::string& segment : Split(codes[i])) {
      const bool indented = !segment.empty() && (segment[0] == '\t' || segment[0] == ' ');
      if (indented || segment.find('\r') != std::string::npos || segment.find('\n') != std::string::npos) return i + 1;
    }
  return 0;
}

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\n') {
      line += text[at];
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    line.clear();
  }
  if (!text.empty() && text.back() != '\n') lines.push_back(line);
  return lines;
}

std::string Build(const std::vector<std::string>& codes, std::string_view lineEnd) {
  struct Group {
    std::vector<std::string> lines;
    std::vector<std::string> openPath;  // segment text at each depth, from the root down
  };
  std::vector<Group> groups;
  for (const std::string& code : codes) {
    const std::vector<std::string> segments = Split(code);
    if (segments.empty()) continue;
    Group* group = nullptr;
    for (Group& candidate : groups)
      if (EqualIgnoringCase(candidate.lines[0], segments[0])) {
        group = &candidate;
        break;
      }
    if (!group) {
      groups.push_back({{segments[0]}, {segments[0]}});
      group = &groups.back();
    }
    bool present = true;
    for (std::size_t depth = 1; depth < segments.size(); ++depth) {
      present = present && depth < group->openPath.size() && EqualIgnoringCase(group->openPath[depth], segments[depth]);
      if (present) continue;
      group->lines.push_back(std::string(depth, '\t') + segments[depth]);
      group->openPath.resize(depth);
      group->openPath.push_back(segments[depth]);
    }
  }
  std::string text;
  for (const Group& group : groups)
    for (const std::string& line : group.lines) text.append(line).append(lineEnd);
  return text;
}

namespace {

// Lines cut character by character: CR LF, LF and CR each end one; NUL ends the text.
std::vector<std::string> Lines(std::string_view text) {
  const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (at(i) != '\0') {
    std::string line;
    while (at(i) != '\0' && at(i) != '\n' && at(i) != '\r') line += text[i++];
    lines.push_back(line);
    if (at(i) == '\r') ++i;
    if (at(i) == '\n') ++i;
  }
  return lines;
}

}  // namespace

Load LoadText(std::string_view text, std::size_t maxNodes) {
  Load load;
  std::vector<int> path;  // path[k]: the node at level k above (or at) the previous node
  for (const std::string& line : Lines(text)) {
    std::size_t level = 0;
    while (level < line.size() && (line[level] == '\t' || line[level] == ' ')) ++level;
    const std::string item = line.substr(level);
    if (!path.empty() && level > path.size()) {
      load.error = "ETreeViewError";
      load.message = "Invalid level (" + std::to_string(level) + ") for item \"" + item + "\"";
      break;
    }
    if (load.nodes.size() >= maxNodes) {
      load.error = "EOutOfResources";
      load.message = "Unable to insert an item";
      break;
    }
    path.resize(path.empty() ? 0 : level);  // an indented first line goes to the top level
    const int parent = path.empty() ? -1 : path.back();
    std::vector<int>& siblings = parent < 0 ? load.top : load.children[static_cast<std::size_t>(parent)];
    const int id = static_cast<int>(load.nodes.size());
    load.nodes.push_back({item, parent, static_cast<int>(path.size()), static_cast<int>(siblings.size())});
    siblings.push_back(id);
    load.children.emplace_back();
    path.push_back(id);
  }
  return load;
}

int FirstMerged(const Load& load) {
  for (std::size_t id = 0; id < load.nodes.size(); ++id) {
    const Node& node = load.nodes[id];
    const std::vector<int>& siblings = node.parent < 0 ? load.top : load.children[static_cast<std::size_t>(node.parent)];
    // Every earlier top-level node, or the one sibling just before.
    for (int other = node.parent < 0 ? 0 : std::max(node.index - 1, 0); other < node.index; ++other)
      if (EqualIgnoringCase(load.nodes[static_cast<std::size_t>(siblings[static_cast<std::size_t>(other)])].text, node.text))
        return static_cast<int>(id);
  }
  return -1;
}

}  // namespace reference

}  // namespace pathtree
