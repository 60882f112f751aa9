#pragma once
// Plain, slow readings of the conversion's rules, for the tests and the fuzz targets to compare
// the library with. Written apart from outline/ and using none of it, so that a fault in one
// shows as a difference from the other. Characters are read with the C library's functions of
// the current locale, asked one character at a time.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

namespace reference {

// Stops the program with a message when an invariant does not hold: how a fuzz target reports
// what it found.
inline void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// A text cut into characters, each given as its bytes, where a byte marked in lead and the byte
// after it make one character.
std::vector<std::string> CharactersByLeadBytes(std::string_view text, const std::bitset<256>& lead);
// A text cut into characters as the current locale reads them: as many bytes as mbrlen counts;
// where it counts none, in a locale of two-byte characters a byte that begins one takes the
// next byte (unless that is NUL), and any other byte is one character.
std::vector<std::string> LocaleCharacters(std::string_view text);

// The segments of a code, its characters cut by lead bytes: hyphens converted to commas first,
// then the converted text scanned.
std::vector<std::string> Split(std::string_view code, const std::bitset<256>& lead);
// The same with the characters as the current locale reads them.
std::vector<std::string> Split(std::string_view code);

// Equality with letter case ignored under the current locale: character by character, each
// decoded by mbrtowc and lowered by towlower, or, where it does not decode, its bytes as they are.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The outline text of codes under the current locale, each line ended with lineEnd.
std::string Build(const std::vector<std::string>& codes, std::string_view lineEnd = "\r\n");

// The number, from 1, of the first of these codes with a segment that no outline line can carry
// (one that begins with a tab or a blank, or holds CR or LF), under the current locale, split
// as the window splits them or, given one, at a list's separator; 0 where none has one.
std::size_t FirstUncarriedCode(const std::vector<std::string>& codes, std::string_view separator = {});

// The lines of a text of codes, one a line: each ends at LF, or at CR LF, neither part of it,
// and a last line without an end is one too.
std::vector<std::string> LinesOf(std::string_view text);

// One node of a loaded tree; nodes are numbered in the order in which they were added.
struct Node {
  std::string text;
  int parent;  // number of the parent node, -1 at the top level
  int level;
  int index;   // position among its siblings
};

// What loading a text gives: the nodes added, the lists of children, and how the load ended.
struct Load {
  std::vector<Node> nodes;
  std::vector<int> top;                    // top-level nodes, in order
  std::vector<std::vector<int>> children;  // of each node, in order
  std::string error = "none";              // the class of the exception that ended the load
  std::string message;                     // and its message
};

// Loading text into a tree that takes at most maxNodes nodes.
Load LoadText(std::string_view text, std::size_t maxNodes = SIZE_MAX);

// The first node of a loaded tree that path codes would merge with a node before it, as the
// builder does a top-level node equal to an earlier one and a node equal to the sibling just
// before it (letter case ignored); -1 where there is none.
int FirstMerged(const Load& load);

// A code split where only separator ends a segment, at character boundaries as the current
// locale reads them, empty segments left out; the code ends at its first NUL.
std::vector<std::string> SplitAt(std::string_view code, std::string_view separator);

// How a list is read, for List below: the separator (empty: Split), whether every branch is
// merged, whether segments compare byte for byte, and the sibling order: 'i' input, 'n' name
// (strcoll), 'v' version (GNU's, as sort -V); sorting merges.
struct ListReading {
  std::string separator;
  bool merge = false;
  bool caseSensitive = false;
  char order = 'i';
  bool reverse = false;
};

// One line of a tree in tree order: the node's level, its text and its label, if it has one.
struct TreeLine {
  int level;
  std::string text;
  std::optional<std::string> label;
  bool operator==(const TreeLine&) const = default;
};

// The tree of a list read so. Merged, its nodes are the distinct prefixes of the codes' segment
// lists, each child list in the order of first occurrence (then sorted); unmerged, the roots
// merge and below them a segment is new unless all above it were shared and the root's codes
// last wrote an equal one at its depth.
// With labels, one for each code, the first label given for a node stands.
std::vector<TreeLine> List(const std::vector<std::string>& codes, const ListReading& reading,
                           const std::vector<std::optional<std::string>>& labels = {});

// The records of a list: its lines (LinesOf), or with nul the runs of bytes up to each NUL, a
// last one without a NUL counting.
std::vector<std::string> RecordsOf(std::string_view text, bool nul);

// The outline text, LF ends, of a tree's lines with each label after its text and a tab; none
// where an outline line cannot carry a node so that it reads back with --from-outline --labels:
// a text that begins with a blank or a tab or holds CR, LF or a tab, an empty text with a
// label, a label that holds CR, LF or NUL.
std::optional<std::string> LabelledOutline(const std::vector<TreeLine>& lines);

// Where a label's separator first stands in a record: where whole characters, as the current
// locale reads them, spell it; npos where it stands nowhere.
std::size_t FindLabelSeparator(std::string_view record, std::string_view separator);

}  // namespace reference

}  // namespace pathtree
