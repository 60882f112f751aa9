/*
 * Works out by direct, slow means how codes split into segments, which outline they build, which
 * nodes an outline loads as, and how a list of codes reads as a tree. Most functions that look for
 * separators or compare text first cut it into whole characters, so that a byte inside a
 * multi-byte character is not taken for a hyphen, comma or separator. The segments from Split or
 * SplitAt then feed Build, FirstUncarriedCode and List. No state is kept between calls, but the
 * locale in force at the time of a call decides how characters are cut, folded and collated.
 */
#include "tests/support/Reference.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <cwchar>
#include <cwctype>

namespace pathtree {

namespace reference {

namespace {

// Bytes 1 to 32 count, so tab, CR and LF are blanks as well as the space; NUL and multi-byte
// characters are not.
bool IsBlank(const std::string& character) {
  const auto byte = static_cast<unsigned char>(character[0]);
  return character.size() == 1 && byte >= 1 && byte <= 32;
}

// Whether a byte alone is the start of a character that needs more bytes.
bool BeginsLongerCharacter(char byte) {
  // A fresh state makes the answer depend on this byte alone; mbrlen gives -2 for an incomplete
  // character and -1 for an invalid one.
  std::mbstate_t state{};
  return std::mbrlen(&byte, 1, &state) == static_cast<std::size_t>(-2);
}

// Needs a non-empty text and gives at least 1, which keeps the callers' loops moving. The error
// results -1 and -2 become huge as size_t, so the range check turns them away along with lengths
// past the end.
std::size_t LocaleCharacterLength(std::string_view text) {
  std::mbstate_t state{};
  const std::size_t length = std::mbrlen(text.data(), text.size(), &state);
  if (length >= 1 && length <= text.size()) return length;
  if (length == 0) return 1;  // NUL
  // In a locale of at most two bytes per character, a lead byte takes the next byte with it even
  // where the two decode to nothing, unless that byte is NUL. Elsewhere an undecodable byte stands
  // alone.
  const bool pair = MB_CUR_MAX == 2 && BeginsLongerCharacter(text[0]) && text.size() > 1 && text[1] != '\0';
  return pair ? 2 : 1;
}

// The scan that follows the hyphen conversion: segments read from characters whose hyphens
// have already become commas.
std::vector<std::string> ScanCharacters(const std::vector<std::string>& text) {
  // Both lookups are false past the end, so the scan may look one character ahead without a bounds
  // check.
  auto is = [&](std::size_t i, const char* c) { return i < text.size() && text[i] == c; };
  auto blank = [&](std::size_t i) { return i < text.size() && IsBlank(text[i]); };

  // Blanks separate segments just as commas do, and a comma with nothing before it yields an empty
  // one: a,,b gives "a", "" and "b", while a b gives "a" and "b".
  std::vector<std::string> segments;
  std::size_t i = 0;
  while (blank(i)) ++i;
  while (i < text.size()) {
    std::string segment;
    // Inside quotes blanks and commas are text and a doubled quote stands for one. A missing
    // closing quote lets the segment run to the end, and text right after a closing quote starts a
    // new segment.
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
      // A comma adds an empty last segment just when it is the very last character: "a," gives "a"
      // and "", but "a, " gives "a" alone.
      if (i + 1 == text.size()) segments.emplace_back();
      ++i;
      while (blank(i)) ++i;
    }
  }
  return segments;
}

// Because the conversion comes before the scan, quotes do not protect a hyphen: a quoted a-b comes
// out as the single segment a,b.
std::vector<std::string> SplitCharacters(std::vector<std::string> characters) {
  // Splitting converts first: every hyphen that is a character by itself becomes a comma.
  for (std::string& character : characters)
    if (character == "-") character = ",";
  return ScanCharacters(characters);
}

// Without a NUL, find gives npos and substr keeps the whole text.
std::string_view BeforeNul(std::string_view code) { return code.substr(0, code.find('\0')); }

// One character as the comparison sees it: lower-cased where it decodes, else its bytes.
struct Folded {
  bool decoded;
  std::wint_t lower;
  std::string bytes;
  // The field that does not apply holds a fixed value, so comparing all three is right, and a
  // decoded character never equals an undecoded one.
  bool operator==(const Folded&) const = default;
};

std::vector<Folded> FoldedCharacters(std::string_view text) {
  std::vector<Folded> folded;
  for (const std::string& character : LocaleCharacters(text)) {
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, character.data(), character.size(), &state);
    // mbrtowc returns 0 for NUL, which is still a decoded character of one byte. A pair that was
    // kept together but does not decode goes to the other branch and matches by its exact bytes.
    if (used == character.size() || (used == 0 && character.size() == 1))
      folded.push_back({true, std::towlower(static_cast<std::wint_t>(wide)), ""});
    else
      folded.push_back({false, 0, character});
  }
  return folded;
}

}  // namespace

// The second byte is taken whatever it is; a lead byte at the very end stands alone.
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

// Folding goes character by character, so texts with different numbers of characters are never
// equal.
bool EqualIgnoringCase(std::string_view a, std::string_view b) { return FoldedCharacters(a) == FoldedCharacters(b); }

// Gives the number, counted from 1, of the first code with a segment that an outline line could
// not carry, or 0 for none. LoadText would read leading tabs and blanks as depth and would cut the
// line at CR or LF. An empty segment passes.
std::size_t FirstUncarriedCode(const std::vector<std::string>& codes, std::string_view separator) {
  for (std::size_t i = 0; i < codes.size(); ++i)
    for (const std::string& segment : separator.empty() ? Split(codes[i]) : SplitAt(codes[i], separator)) {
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
    // One CR before the LF belongs to the line end. An unterminated last line keeps its CR:
    // "a\r\nb\r" gives "a" and "b\r".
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
    // Looked up anew for each code, since adding a group may move the others.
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
      // Once one segment differs, the deeper ones are new lines even if they match the old path.
      // Just the latest path counts, so 1-2, 1-3, 1-2 writes the 2 twice. A code that is a prefix
      // of the path adds nothing and leaves the path open.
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
  // Reading past the end as NUL gives both ends of the text the same stop. A line end that closes
  // the text adds no empty line after it.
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

// Each leading tab or blank is one level, and an empty line is a top-level node with an empty
// text. On an error the nodes loaded so far stay in the result.
Load LoadText(std::string_view text, std::size_t maxNodes) {
  Load load;
  std::vector<int> path;  // path[k]: the node at level k above (or at) the previous node
  for (const std::string& line : Lines(text)) {
    std::size_t level = 0;
    while (level < line.size() && (line[level] == '\t' || line[level] == ' ')) ++level;
    const std::string item = line.substr(level);
    // The path is one longer than the previous node's level, so a line may go at most one level
    // deeper: after a node at level 1, level 3 is refused. This check precedes the capacity check,
    // so its error wins when both apply.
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
    // This may refer into load.children, so the id must be pushed through it before emplace_back
    // below, which can move the lists.
    std::vector<int>& siblings = parent < 0 ? load.top : load.children[static_cast<std::size_t>(parent)];
    const int id = static_cast<int>(load.nodes.size());
    load.nodes.push_back({item, parent, static_cast<int>(path.size()), static_cast<int>(siblings.size())});
    siblings.push_back(id);
    load.children.emplace_back();
    path.push_back(id);
  }
  return load;
}

// Finds the first node whose text would fall together with an earlier one if its path were built
// from codes again, or gives -1. The two ranges mirror Build, which searches all groups for a
// first segment but deeper down follows just the latest path.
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

// Quotes and hyphens have no special meaning here. The separator must not be empty, as an empty
// one would match without advancing; both callers here use Split in that case.
std::vector<std::string> SplitAt(std::string_view code, std::string_view separator) {
  const std::vector<std::string> characters = LocaleCharacters(BeforeNul(code));
  std::vector<std::string> segments(1);
  for (std::size_t i = 0; i < characters.size();) {
    // The separator stands here when whole characters from here spell it exactly.
    std::string rest;
    std::size_t j = i;
    while (j < characters.size() && rest.size() < separator.size()) rest += characters[j++];
    if (rest == separator) {
      segments.emplace_back();
      i = j;
      continue;
    }
    segments.back() += characters[i++];
  }
  // Empty segments are dropped, so a::b:: cut at :: gives "a" and "b", and a code of separators
  // alone gives none.
  std::vector<std::string> nonEmpty;
  for (std::string& segment : segments)
    if (!segment.empty()) nonEmpty.push_back(std::move(segment));
  return nonEmpty;
}

namespace {

// Children are numbers in the node vector, which stay good when the vector grows. No label differs
// from an empty label.
struct ListNode {
  std::string text;
  std::vector<int> children;
  std::optional<std::string> label;
};

// GNU's version order as its manual tells it: "", ".", ".." and hidden names first; the names
// compared without their suffixes, then whole; each as alternating runs of non-digits (compared
// byte by byte with letters first, a tilde before everything, the end before all but a tilde)
// and digits (compared as numbers).
int VersionWeight(const std::string& run, std::size_t at) {
  if (at >= run.size()) return 0;
  const unsigned char c = static_cast<unsigned char>(run[at]);
  if (c == '~') return -1;
  if (std::isalpha(c) && c < 128) return c;
  // The offset puts other bytes after the letters: a hyphen, 45, weighs 301 against 122 for z.
  return c + 256;
}

int CompareVersionStrings(const std::string& a, const std::string& b) {
  // The first run is always non-digits, so even places hold text and odd places numbers: 1.10
  // becomes "", "1", "." and "10".
  const auto runs = [](const std::string& text) {
    std::vector<std::string> out;  // non-digits, digits, non-digits, ... each possibly empty
    std::string current;
    bool digits = false;
    for (const char c : text) {
      if ((c >= '0' && c <= '9') != digits) {
        out.push_back(current);
        current.clear();
        digits = !digits;
      }
      current += c;
    }
    out.push_back(current);
    return out;
  };
  std::vector<std::string> x = runs(a);
  std::vector<std::string> y = runs(b);
  while (x.size() < y.size()) x.emplace_back();
  while (y.size() < x.size()) y.emplace_back();
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (i % 2 == 0) {
      for (std::size_t at = 0; at < std::max(x[i].size(), y[i].size()); ++at)
        if (VersionWeight(x[i], at) != VersionWeight(y[i], at)) return VersionWeight(x[i], at) - VersionWeight(y[i], at);
    } else {
      // With leading zeros gone, the longer number is the larger, so a9 comes before a10 and
      // numbers of any length compare without overflow. A run of zeros becomes empty and equals a
      // missing number.
      const std::string p = x[i].substr(std::min(x[i].find_first_not_of('0'), x[i].size()));
      const std::string q = y[i].substr(std::min(y[i].find_first_not_of('0'), y[i].size()));
      if (p.size() != q.size()) return p.size() < q.size() ? -1 : 1;
      if (p != q) return p < q ? -1 : 1;
    }
  }
  return 0;
}

// Whether a text is wholly a run of suffixes: each a dot, an ASCII letter or tilde, then ASCII
// letters, digits and tildes.
bool IsSuffixes(const std::string& text) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '.' || at + 1 == text.size() || !(letter(text[at + 1]) || text[at + 1] == '~')) return false;
    at += 2;
    while (at < text.size() && (letter(text[at]) || (text[at] >= '0' && text[at] <= '9') || text[at] == '~')) ++at;
  }
  return true;
}

// A name without its longest suffix, which may not be the whole of it.
std::string WithoutSuffix(const std::string& name) {
  // Starts are tried from the left, so the first hit is the longest suffix: foo-1.2.tar.gz gives
  // foo-1.2, since .2 does not begin with a letter.
  for (std::size_t start = 1; start < name.size(); ++start)
    if (IsSuffixes(name.substr(start))) return name.substr(0, start);
  return name;
}

int CompareVersionRuns(const std::string& a, const std::string& b) {
  const auto rank = [](const std::string& s) { return s.empty() ? 0 : s == "." ? 1 : s == ".." ? 2 : s[0] == '.' ? 3 : 4; };
  // Equal ranks below 3 mean identical names, so the difference of 0 is the answer.
  if (rank(a) != rank(b) || rank(a) < 3) return rank(a) - rank(b);
  if (const int stems = CompareVersionStrings(WithoutSuffix(a), WithoutSuffix(b))) return stems;
  return CompareVersionStrings(a, b);
}

bool Before(const std::string& a, const std::string& b, char order) {
  int by = 0;
  if (order == 'v') by = CompareVersionRuns(a, b);
  if (order == 'n') by = std::strcoll(a.c_str(), b.c_str());
  // Texts that the chosen order holds equal, such as a1 and a01 by version, fall back to byte
  // order, so neither comes first just when they are identical. Orders other than v and n use
  // bytes alone.
  return by != 0 ? by < 0 : a < b;
}

}  // namespace

std::vector<std::string> RecordsOf(std::string_view text, bool nul) {
  if (!nul) return LinesOf(text);
  std::vector<std::string> records;
  std::string record;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\0') {
      record += text[i];
      continue;
    }
    records.push_back(record);
    record.clear();
  }
  // Empty records between NULs are kept, but nothing is added after a final NUL.
  if (!record.empty()) records.push_back(record);
  return records;
}

// Gives nothing if a line could not be read back unambiguously. A text may hold no tab because a
// tab introduces the label: level 1, text a and label b become "\ta\tb\n".
std::optional<std::string> LabelledOutline(const std::vector<TreeLine>& lines) {
  std::string outline;
  for (const TreeLine& line : lines) {
    const std::string& text = line.text;
    if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) return std::nullopt;
    for (const char c : text)
      if (c == '\r' || c == '\n' || c == '\t') return std::nullopt;
    if (line.label) {
      // With an empty text the label's tab would run into the tabs of the level.
      if (text.empty()) return std::nullopt;
      for (const char c : *line.label)
        if (c == '\r' || c == '\n' || c == '\0') return std::nullopt;
    }
    outline += std::string(static_cast<std::size_t>(line.level), '\t') + text;
    if (line.label) outline += "\t" + *line.label;
    outline += "\n";
  }
  return outline;
}

// The result is a byte offset, though matches are tried at character starts alone; npos means no
// match.
std::size_t FindLabelSeparator(std::string_view record, std::string_view separator) {
  const std::vector<std::string> characters = LocaleCharacters(record);
  std::size_t at = 0;
  for (std::size_t i = 0; i < characters.size(); at += characters[i++].size()) {
    std::string spelled;
    for (std::size_t j = i; j < characters.size() && spelled.size() < separator.size(); ++j) spelled += characters[j];
    if (spelled == separator) return at;
  }
  return std::string_view::npos;
}

std::vector<TreeLine> List(const std::vector<std::string>& codes, const ListReading& reading,
                           const std::vector<std::optional<std::string>>& labels) {
  // Any order but i implies merging, whatever the caller asked for.
  const bool merge = reading.merge || reading.order != 'i';
  const auto same = [&](const std::string& a, const std::string& b) {
    return reading.caseSensitive ? a == b : EqualIgnoringCase(a, b);
  };
  std::vector<ListNode> nodes(1);  // node 0 stands above the roots
  // Runs parallel to nodes, so each place that adds a node must add an entry here too.
  std::vector<std::vector<int>> openPaths(1);  // of each node that is a root
  const auto childOf = [&](int parent, const std::string& text) {
    for (const int child : nodes[parent].children)
      if (same(nodes[child].text, text)) return child;
    nodes.push_back({text, {}, {}});
    openPaths.emplace_back();
    nodes[parent].children.push_back(static_cast<int>(nodes.size()) - 1);
    return static_cast<int>(nodes.size()) - 1;
  };
  for (const std::string& code : codes) {
    const std::vector<std::string> segments = reading.separator.empty() ? Split(code) : SplitAt(code, reading.separator);
    if (segments.empty()) continue;
    const int root = childOf(0, segments[0]);
    // Works because code is a reference into codes; a copy would have an unrelated address.
    const std::size_t number = static_cast<std::size_t>(&code - codes.data());
    const auto label = [&](int node) {
      // The first label given to a node stays, and labels may be shorter than codes.
      if (number < labels.size() && labels[number] && !nodes[node].label) nodes[node].label = labels[number];
    };
    if (merge) {
      // Merging looks among all children at each level: 1-2, 1-3, 1-2 gives one 2 under 1, where
      // the open path below gives two.
      int node = root;
      for (std::size_t d = 1; d < segments.size(); ++d) node = childOf(node, segments[d]);
      label(node);
      continue;
    }
    // A copy, because openPaths can move as nodes are added; it is stored back after the loop.
    std::vector<int> path = openPaths[root];
    if (path.empty()) path.push_back(root);
    bool shared = true;
    for (std::size_t d = 1; d < segments.size(); ++d) {
      shared = shared && d < path.size() && same(nodes[path[d]].text, segments[d]);
      if (shared) continue;
      path.resize(d);
      nodes.push_back({segments[d], {}, {}});
      openPaths.emplace_back();
      nodes[path.back()].children.push_back(static_cast<int>(nodes.size()) - 1);
      path.push_back(static_cast<int>(nodes.size()) - 1);
    }
    openPaths[root] = path;
    // The path may reach deeper than this code: after 1-2-1, a label for 1-2 belongs to the 2, not
    // to the path's end.
    label(path[segments.size() - 1]);
  }
  std::vector<TreeLine> lines;
  const std::function<void(int, int)> write = [&](int node, int level) {
    std::vector<int> children = nodes[node].children;
    if (reading.order != 'i') {
      // Equal texts keep their order, which their numbers give.
      std::sort(children.begin(), children.end(), [&](int a, int b) {
        if (Before(nodes[a].text, nodes[b].text, reading.order)) return true;
        return !Before(nodes[b].text, nodes[a].text, reading.order) && a < b;
      });
      if (reading.reverse) std::reverse(children.begin(), children.end());
    }
    for (const int child : children) {
      lines.push_back({level, nodes[child].text, nodes[child].label});
      write(child, level + 1);
    }
  };
  // Node 0 itself is not written, so the roots come out at level 0, each followed by everything
  // below it.
  write(0, 0);
  return lines;
}

}  // namespace reference

}  // namespace pathtree
