// Going through a list's tree in order: every node's children indexed, sorted where the options
// sort, visited depth first, or filled into a TTreeNodes.
#include "outline/ListTreeState.h"

#include <string>

namespace pathtree {

ListTree::State::ChildIndex ListTree::State::Children() const {
  // Counted by their parents, then placed in the order of their indexes.
  Charge(3 * (std::size_t{count_} + 2) * sizeof(std::uint32_t));
  ChildIndex index;
  index.starts.assign(std::size_t{count_} + 2, 0);
  for (std::uint32_t node = 0; node < count_; ++node) ++index.starts[At(node).parent + 2u];
  for (std::size_t i = 1; i < index.starts.size(); ++i) index.starts[i] += index.starts[i - 1];
  index.children.resize(count_);
  std::vector<std::uint32_t> next(index.starts.begin(), index.starts.end() - 1);
  for (std::uint32_t node = 0; node < count_; ++node) index.children[next[At(node).parent + 1u]++] = node;
  return index;
}

void ListTree::State::Visit(const Visitor& visit) const {
  ChildIndex index = Children();
  if (options_.order != SiblingOrder::Input) Sort(index);
  // The nodes are found some thousands ahead of their visit, so that the segment of a node a
  // few visits on can be fetched while one is visited.
  constexpr std::size_t kFoundAhead = 4096;
  constexpr std::size_t kFetchedAhead = 16;  // a long segment; a node twice as far
  struct Found {
    std::uint32_t node;
    std::uint32_t depth;
  };
  std::vector<Found> found;
  found.reserve(kFoundAhead);
  const auto visitFound = [&] {
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (i + 2 * kFetchedAhead < found.size()) __builtin_prefetch(&At(found[i + 2 * kFetchedAhead].node));
      if (i + kFetchedAhead < found.size() && At(found[i + kFetchedAhead].node).textLength > kTextHere)
        __builtin_prefetch(At(found[i + kFetchedAhead].node).text.stored);
      const std::uint32_t node = found[i].node;
      visit(node, found[i].depth, index.End(node) > index.Begin(node));
    }
    found.clear();
  };
  // Each level of the path being visited: where the next of its nodes, and the last, stand in
  // the index.
  struct Level {
    std::size_t at;
    std::size_t end;
  };
  std::vector<Level> stack;
  stack.push_back({index.Begin(kNone), index.End(kNone)});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.at == level.end) {
      stack.pop_back();
      continue;
    }
    const std::uint32_t node = index.children[level.at++];
    found.push_back({node, static_cast<std::uint32_t>(stack.size() - 1)});
    if (found.size() == kFoundAhead) visitFound();
    if (index.End(node) > index.Begin(node)) stack.push_back({index.Begin(node), index.End(node)});
  }
  visitFound();
}

std::vector<std::uint32_t> ListTree::State::Fill(TTreeNodes& tree, std::optional<std::string_view> labelAfter) const {
  tree.Clear();
  std::string labelled;
  std::vector<std::uint32_t> sources;
  sources.reserve(count_);
  std::vector<TTreeNode> parents;  // the tree node added last at each depth
  DrawingSuspension suspension(tree);
  Visit([&](std::uint32_t node, std::size_t depth, bool) {
    std::string_view text = Text(node);
    if (labelAfter && HasLabel(node)) {
      labelled.assign(text).append(*labelAfter).append(Label(node));
      text = labelled;
    }
    parents.resize(depth);
    parents.push_back(tree.AddChild(depth == 0 ? TTreeNode() : parents.back(), text));
    sources.push_back(node);
  });
  return sources;
}

}  // namespace pathtree
