#pragma once
// Whether a tree holds exactly what the reference load gives: the same nodes in the same order,
// each with its text, parent, level and position, found in its parent's list of children and
// only there.

#include <pathtree/TreeNodes.h>
#include "tests/support/Reference.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace pathtree {

// Text readable in a failure message: tabs, line ends and bytes outside printable ASCII escaped.
inline std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (byte < 32 || byte >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else out += c;
  }
  return out;
}

// The first difference between the tree and the reference load, or "" when there is none.
// Children are found through the tree's own lookup (Count, Item, Index), against the reference's
// lists.
inline std::string TreeDifference(const TTreeNodes& tree, const reference::Load& load) {
  if (tree.Count() != load.nodes.size())
    return std::to_string(tree.Count()) + " nodes instead of " + std::to_string(load.nodes.size());
  auto nodeAt = [&tree](int id) { return tree.Node(static_cast<std::uint32_t>(id)); };
  for (std::size_t index = 0; index <= load.top.size(); ++index) {
    const TTreeNode top = tree.TopItem(static_cast<int>(index));
    const TTreeNode want = index < load.top.size() ? nodeAt(load.top[index]) : TTreeNode();
    if (top != want) return "top-level node " + std::to_string(index) + " is the wrong one";
  }
  for (std::size_t id = 0; id < load.nodes.size(); ++id) {
    const reference::Node& want = load.nodes[id];
    const TTreeNode node = nodeAt(static_cast<int>(id));
    const TTreeNode parent = want.parent < 0 ? TTreeNode() : nodeAt(want.parent);
    if (node.Text() != want.text || node.Parent() != parent || node.Level() != want.level || node.Index() != want.index)
      return "node " + std::to_string(id) + " is \"" + Escaped(node.Text()) + "\" at level " +
             std::to_string(node.Level()) + ", index " + std::to_string(node.Index()) + "; expected \"" +
             Escaped(want.text) + "\" under node " + std::to_string(want.parent) + " at level " +
             std::to_string(want.level) + ", index " + std::to_string(want.index);
    const std::vector<int>& children = load.children[id];
    if (node.Count() != static_cast<int>(children.size()))
      return "node " + std::to_string(id) + " has " + std::to_string(node.Count()) + " children instead of " +
             std::to_string(children.size());
    for (std::size_t index = 0; index <= children.size(); ++index) {
      const TTreeNode want = index < children.size() ? nodeAt(children[index]) : TTreeNode();
      if (node.Item(static_cast<int>(index)) != want)
        return "child " + std::to_string(index) + " of node " + std::to_string(id) + " is the wrong one";
    }
  }
  if (tree.Node(static_cast<std::uint32_t>(load.nodes.size()))) return "a node past the last one";
  return "";
}

}  // namespace pathtree
