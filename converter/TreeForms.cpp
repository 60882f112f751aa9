#include "converter/TreeForms.h"

#include <pathtree/SegmentText.h>
#include <pathtree/TextCompare.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace pathtree::converter {

namespace {

// Nodes between two progress reports: often enough for a person, rare enough to cost nothing.
constexpr std::uint32_t kProgressEvery = 1u << 16;

void Report(const WriteProgress& progress, std::uint32_t id, const TTreeNodes& tree) {
  if (progress && id % kProgressEvery == 0) progress(id, tree.Count());
}

// Whether a node is followed by a sibling (or, at the top level, by another top-level node).
bool HasLaterSibling(TTreeNode node, const TTreeNodes& tree) {
  const TTreeNode parent = node.Parent();
  const int siblings = parent ? parent.Count() : tree.TopCount();
  return node.Index() + 1 < siblings;
}

std::uint32_t NodeCount(const TTreeNodes& tree) { return static_cast<std::uint32_t>(tree.Count()); }

}  // namespace

const TreeGlyphs kUtf8Glyphs{"\u251c\u2500\u2500 ", "\u2514\u2500\u2500 ", "\u2502   ", "    "};
const TreeGlyphs kAsciiGlyphs{"|-- ", "`-- ", "|   ", "    "};

// Nodes are numbered in the order they were added, which for a loaded tree is tree order.
void WriteOutline(const TTreeNodes& tree, std::string_view lineEnd, ByteSink& out, const WriteProgress& progress) {
  std::string line;
  for (std::uint32_t id = 0; id < NodeCount(tree); ++id) {
    Report(progress, id, tree);
    const TTreeNode node = tree.Node(id);
    line.assign(static_cast<std::size_t>(node.Level()), '\t');
    line.append(node.Text());
    line.append(lineEnd);
    out.Write(line);
  }
}

void WriteDrawing(const TTreeNodes& tree, const TreeGlyphs& glyphs, ByteSink& out, const WriteProgress& progress) {
  // For each level down to the current node's: whether the node on the path there has a later
  // sibling, which decides whether a line runs through below it.
  std::vector<bool> laterSibling;
  std::string line;
  for (std::uint32_t id = 0; id < NodeCount(tree); ++id) {
    Report(progress, id, tree);
    const TTreeNode node = tree.Node(id);
    const auto level = static_cast<std::size_t>(node.Level());
    laterSibling.resize(level);
    laterSibling.push_back(HasLaterSibling(node, tree));
    line.clear();
    for (std::size_t above = 1; above < level; ++above) line.append(laterSibling[above] ? glyphs.through : glyphs.blank);
    if (level > 0) line.append(laterSibling[level] ? glyphs.branch : glyphs.last);
    line.append(node.Text());
    line.push_back('\n');
    out.Write(line);
  }
}

UnspellableNode::UnspellableNode(std::uint32_t node, const std::string& message)
    : std::runtime_error(message), node_(node) {}

namespace {

// Raises UnspellableNode for the first node that the codes of WriteCodes would not build again.
void CheckBuildable(const TTreeNodes& tree, const CodePage& codePage) {
  const CaseFolder folder;
  std::unordered_set<std::string> topKeys;
  std::string key;
  std::string scratch;
  for (std::uint32_t id = 0; id < NodeCount(tree); ++id) {
    const TTreeNode node = tree.Node(id);
    const auto shown = [&] { return "node \"" + Printable(node.Text(), codePage) + "\""; };
    scratch.clear();
    if (!SpellSegment(node.Text(), node.Count() == 0, codePage, scratch))
      throw UnspellableNode(id, shown() + " cannot stand in a path code");
    bool merged = false;
    if (node.Level() == 0) {
      folder.Fold(node.Text(), key);
      merged = !topKeys.insert(key).second;
    } else if (node.Index() > 0) {
      merged = folder.Equal(node.Parent().Item(node.Index() - 1).Text(), node.Text());
    }
    if (merged) throw UnspellableNode(id, shown() + " would merge with an equal node before it in path codes");
  }
}

}  // namespace

void WriteCodes(const TTreeNodes& tree, const CodePage& codePage, ByteSink& out, const WriteProgress& progress) {
  CheckBuildable(tree, codePage);
  // The code so far, and where it ends after the node at each level on the current path.
  std::string code;
  std::vector<std::size_t> ends;
  for (std::uint32_t id = 0; id < NodeCount(tree); ++id) {
    Report(progress, id, tree);
    const TTreeNode node = tree.Node(id);
    const auto level = static_cast<std::size_t>(node.Level());
    code.resize(level == 0 ? 0 : ends[level - 1]);
    if (level > 0) code.push_back('-');
    SpellSegment(node.Text(), node.Count() == 0, codePage, code);
    ends.resize(level);
    ends.push_back(code.size());
    out.Write(code);
    out.Write("\n");
  }
}

}  // namespace pathtree::converter
