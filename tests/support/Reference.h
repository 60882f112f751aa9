#pragma once
// Plain, slow readings of the conversion's rules, written apart from the library so that a fuzz
// target can compare the two on every input. Text equality here is the C locale's: ASCII letters
// only, which is what the library's comparison is in the C locale the targets run in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outline/PathCode.h"

namespace reference {

// The segments of a code: hyphens converted to commas first, then the converted text scanned.
std::vector<std::string> Split(std::string_view code, const LeadBytes& lead);

// The outline text of codes, splitting each with the library's SplitPathCode.
std::string Build(const std::vector<std::string>& codes);

// One node of a loaded tree, in the order the nodes were added.
struct Node {
  std::string text;
  int parent;  // index of the parent node, -1 at the top level
  int level;
};

// What loading a text gives: the nodes added, and the level failure if one stopped the load.
struct Load {
  std::vector<Node> nodes;
  std::optional<std::string> failure;  // the failure's message
};

Load LoadText(std::string_view text);

// ASCII-only equality with letter case ignored.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace reference
