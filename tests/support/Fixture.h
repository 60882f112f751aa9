#pragma once
// What many tests share: the eleven codes of the window's list, the outline and the tree they
// give, and trees written as text, "A(B(C)) D": a node's children stand in parentheses after it,
// siblings are separated by a blank, and a text that is empty or holds anything but ASCII letters
// and digits stands in single quotes, so '' is a node with an empty text. Free of Qt.

#include <pathtree/TreeNodes.h>

#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

// The codes of the window's list, in the order in which it holds them.
inline const std::vector<std::string> kWindowCodes = {"1-1",     "1-2-1",   "1-2-2-1", "1-2-2-2",
                                                      "1-2-2-3", "1-3-1",   "1-3-2-1", "1-3-2-2",
                                                      "2",       "3-1",     "3-2"};

// The outline text that the window's codes give: seventeen lines.
inline constexpr std::string_view kWindowOutline =
    "1\r\n\t1\r\n\t2\r\n\t\t1\r\n\t\t2\r\n\t\t\t1\r\n\t\t\t2\r\n\t\t\t3\r\n\t3\r\n\t\t1\r\n\t\t2\r\n\t\t\t1\r\n"
    "\t\t\t2\r\n2\r\n3\r\n\t1\r\n\t2\r\n";

// The tree that the window's codes give, in the notation.
inline constexpr char kWindowTree[] = "1(1 2(1 2(1 2 3)) 3(1 2(1 2))) 2 3(1 2)";

// A node's text as the notation writes it.
inline std::string NotationText(std::string_view text) {
  bool plain = !text.empty();
  for (const char c : text)
    plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  return plain ? std::string(text) : "'" + std::string(text) + "'";
}

// A node and everything below it, in the notation. Recursive: for the small trees of tests.
inline void AppendNotation(TTreeNode node, std::string& out) {
  out += NotationText(node.Text());
  if (node.Count() == 0) return;
  out += '(';
  for (int index = 0; index < node.Count(); ++index) {
    if (index > 0) out += ' ';
    AppendNotation(node.Item(index), out);
  }
  out += ')';
}

// A whole tree in the notation.
inline std::string TreeNotation(const TTreeNodes& tree) {
  std::string out;
  for (int index = 0; const TTreeNode top = tree.TopItem(index); ++index) {
    if (index > 0) out += ' ';
    AppendNotation(top, out);
  }
  return out;
}

}  // namespace pathtree
