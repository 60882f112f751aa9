// Going through a list's tree in order: every node placed in tree order by the sizes of the
// subtrees before it, siblings sorted where the options sort, visited, or filled into a
// TTreeNodes.
#include "outline/ListTreeState.h"

#include <pathtree/ThreadCount.h>

#include <algorithm>
#include <cstring>
#include <optional>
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

std::vector<ListTree::State::Placed> ListTree::State::InTreeOrder() const {
  const std::uint32_t count = count_;
  // Sorted siblings are sorted in an index of every node's children, held while they are placed.
  std::optional<ChildIndex> index;
  std::size_t indexBytes = 0;
  if (options_.order != SiblingOrder::Input) {
    index = Children();
    Sort(*index);
    indexBytes = (index->starts.capacity() + index->children.capacity()) * sizeof(std::uint32_t);
  }
  // A node's parent stands before it, as a code makes its upper nodes first: each pass below goes
  // through the nodes by their index and reads or writes a few numbers for each, never a chain
  // of nodes, so that a tree made out of its order costs what one made in it does.
  Charge(indexBytes + 2 * std::size_t{count} * sizeof(std::uint32_t) + std::size_t{count} * sizeof(Placed));
  std::vector<std::uint32_t> parents(count);
  for (std::uint32_t node = 0; node < count; ++node) parents[node] = At(node).parent;
  // The nodes of each node's subtree, itself among them.
  std::vector<std::uint32_t> sizes(count, 1);
  for (std::uint32_t node = count; node-- > 0;)
    if (parents[node] != kNone) sizes[parents[node]] += sizes[node];
  // Each node stands after its parent and the subtrees of the siblings before it. Once a node is
  // placed, its size, which no later pass needs, gives way to where its next child stands; and
  // its parent, to its depth.
  std::uint32_t nextAtTop = 0;
  std::vector<Placed> placed(count);
  const auto place = [&](std::uint32_t node, std::uint32_t parent) {
    std::uint32_t& next = parent == kNone ? nextAtTop : sizes[parent];
    const std::uint32_t at = next;
    const std::uint32_t size = sizes[node];
    next += size;
    sizes[node] = at + 1;
    parents[node] = parent == kNone ? 0 : parents[parent] + 1;
    placed[at] = Placed{node, parents[node], size > 1};
  };
  if (!index) {
    // Siblings in the order of their indexes.
    for (std::uint32_t node = 0; node < count; ++node) place(node, parents[node]);
    return placed;
  }
  for (std::size_t at = index->Begin(kNone); at < index->End(kNone); ++at) place(index->children[at], kNone);
  for (std::uint32_t parent = 0; parent < count; ++parent)
    for (std::size_t at = index->Begin(parent); at < index->End(parent); ++at) place(index->children[at], parent);
  return placed;
}

void ListTree::State::Visit(const Visitor& visit) const {
  VisitTexts([&](std::uint32_t node, std::size_t depth, bool hasChildren, std::string_view, std::optional<std::string_view>) {
    visit(node, depth, hasChildren);
  });
}

void ListTree::State::VisitTexts(const TextVisitor& visit) const {
  const std::vector<Placed> placed = InTreeOrder();
  // The segments of a window of the tree order are read before they are visited, the short ones
  // copied out of their nodes into a buffer of the window's, a part of the window on each of
  // several threads: in a tree made out of its order each node is a miss of its own, which
  // several threads wait for many times faster than one.
  struct Read {
    const char* text;
    std::uint32_t length;
    std::uint32_t label;
  };
  const std::size_t window = std::min(placed.size(), kReadAtOnce);
  Charge(window * (sizeof(Read) + kTextHere));
  std::vector<Read> read(window);
  std::string copies(window * kTextHere, '\0');
  for (std::size_t from = 0; from < placed.size(); from += window) {
    const std::size_t size = std::min(window, placed.size() - from);
    const std::size_t parts = size < kReadAtOnce ? 1 : std::min(ThreadCount(), kMostReaders);
    InParallel(parts, [&](std::size_t part) {
      // The node of a read a few on is fetched while one is read.
      constexpr std::size_t kFetchedAhead = 16;
      const std::size_t end = size * (part + 1) / parts;
      for (std::size_t i = size * part / parts; i < end; ++i) {
        if (i + kFetchedAhead < end) __builtin_prefetch(&At(placed[from + i + kFetchedAhead].node));
        const Node& node = At(placed[from + i].node);
        const char* text = node.TextData();
        if (node.textLength <= kTextHere) text = static_cast<char*>(std::memcpy(&copies[i * kTextHere], text, node.textLength));
        read[i] = Read{text, node.textLength, node.label};
      }
    });
    for (std::size_t i = 0; i < size; ++i) {
      const Placed& at = placed[from + i];
      visit(at.node, at.depth, at.hasChildren, std::string_view(read[i].text, read[i].length),
            read[i].label == kNoLabel ? std::nullopt : std::optional<std::string_view>(labels_[read[i].label].text));
    }
  }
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
