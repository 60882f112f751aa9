#include "tests/support/Reference.h"

#include <cstddef>

namespace reference {

namespace {

bool IsLead(const std::string& text, std::size_t i, const LeadBytes& lead) {
  return lead[static_cast<unsigned char>(text[i])] && i + 1 < text.size();
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::vector<std::string> Split(std::string_view code, const LeadBytes& lead) {
  std::string text(code.substr(0, code.find('\0')));
  // Step 1: every hyphen that is a character by itself becomes a comma. `single[i]` remembers
  // which bytes are characters by themselves, for step 2.
  std::vector<bool> single(text.size(), true);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLead(text, i, lead)) {
      single[i] = single[i + 1] = false;
      ++i;
    } else if (text[i] == '-') {
      text[i] = ',';
    }
  }
  auto is = [&](std::size_t i, char c) { return i < text.size() && single[i] && text[i] == c; };
  auto blank = [&](std::size_t i) { return i < text.size() && single[i] && IsBlank(text[i]); };

  std::vector<std::string> segments;
  std::size_t i = 0;
  while (blank(i)) ++i;
  while (i < text.size()) {
    std::string segment;
    if (is(i, '"')) {
      ++i;
      while (i < text.size()) {
        if (is(i, '"') && is(i + 1, '"')) {
          segment += '"';
          i += 2;
        } else if (is(i, '"')) {
          ++i;
          break;
        } else {
          segment += text[i++];
        }
      }
    } else {
      while (i < text.size() && !blank(i) && !is(i, ',')) segment += text[i++];
    }
    segments.push_back(segment);
    while (blank(i)) ++i;
    if (is(i, ',')) {
      if (i + 1 == text.size()) segments.emplace_back();
      ++i;
      while (blank(i)) ++i;
    }
  }
  return segments;
}

std::string Build(const std::vector<std::string>& codes) {
  struct Group {
    std::vector<std::string> lines;
    std::vector<std::string> openPath;  // segment text at each depth, from the root down
  };
  std::vector<Group> groups;
  SegmentList split;
  for (const std::string& code : codes) {
    SplitPathCode(code, split, LeadBytes());
    const std::vector<std::string> segments = split.ToVector();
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
    for (const std::string& line : group.lines) text += line + "\r\n";
  return text;
}

Load LoadText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);

  Load load;
  std::vector<int> path;  // the previous node and its ancestors, top level first
  for (const std::string& whole : lines) {
    std::size_t level = 0;
    while (level < whole.size() && (whole[level] == '\t' || whole[level] == ' ')) ++level;
    const std::string item = whole.substr(level);
    if (path.empty()) level = 0;
    if (level > path.size()) {
      load.failure = "Invalid level (" + std::to_string(level) + ") for item \"" + item + "\"";
      return load;
    }
    path.resize(level);
    load.nodes.push_back({item, path.empty() ? -1 : path.back(), static_cast<int>(level)});
    path.push_back(static_cast<int>(load.nodes.size() - 1));
  }
  return load;
}

}  // namespace reference
