#include "converter/forms/TreeForms.h"

#include <pathtree/SegmentText.h>
#include "converter/convert/CodeDepth.h"
#include "converter/forms/ShownText.h"

namespace pathtree::converter {

namespace {

// Nodes between two progress reports: often enough for a person, rare enough to cost nothing.
constexpr std::uint32_t kProgressEvery = 1u << 16;

// Lines drawn are written in pieces of about this many bytes.
constexpr std::size_t kDrawnBytes = std::size_t{1} << 16;

constexpr std::string_view kBranchColor = "\x1b[1;34m";
constexpr std::string_view kColorEnd = "\x1b[0m";

}  // namespace

// Nodes are numbered in the order they were added, which for a loaded tree is tree order.
void FeedTree(const TTreeNodes& tree, NodeFeed& feed, const WriteProgress& progress, bool labelsAfterTab) {
  const auto count = static_cast<std::uint32_t>(tree.Count());
  for (std::uint32_t id = 0; id < count; ++id) {
    if (progress && id % kProgressEvery == 0) progress(id, count);
    const TTreeNode node = tree.Node(id);
    const auto [text, label] = labelsAfterTab ? SplitLabel(node.Text()) : TextAndLabel{node.Text(), std::nullopt};
    feed.Add(static_cast<std::size_t>(node.Level()), text, label);
  }
  feed.End();
}

TextAndLabel SplitLabel(std::string_view text) {
  const std::size_t tab = text.find('\t');
  if (tab == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

void OutlineForm::Node(const NodeLine& node) {
  line_.assign(node.depth, '\t');
  line_.append(node.text);
  // The tab between them is what --from-outline --labels reads back.
  if (node.label) line_.append("\t").append(*node.label);
  line_.append(lineEnd_);
  out_.Write(line_);
}

const TreeGlyphs kUtf8Glyphs{"\u251c\u2500\u2500 ", "\u2514\u2500\u2500 ", "\u2502   ", "    "};
const TreeGlyphs kAsciiGlyphs{"|-- ", "`-- ", "|   ", "    "};

void DrawingForm::Add(const NodeLine& node) {
  // The node on the open path at this level, if any, has this one as its later sibling.
  if (node.depth >= 1 && node.depth < path_.size()) held_[path_[node.depth]].laterSibling = true;
  // Every node held is now placed: its branch from depth 1 has ended or has a later sibling.
  if (node.depth <= 1) DrawHeld();
  path_.resize(node.depth);
  if (node.depth >= 1) {
    if (path_.empty()) path_.push_back(0);
    path_.push_back(held_.size());
  }
  AppendShown(node.text, heldTexts_);
  const std::size_t segmentEnd = heldTexts_.size();
  if (node.label) {
    heldTexts_.append("  ");
    AppendShown(*node.label, heldTexts_);
  }
  held_.push_back({node.depth, segmentEnd, heldTexts_.size(), node.branch, false});
  if (node.depth == 0) DrawHeld();
}

// A node of the next part at a level of the open path is a later sibling of the one held there.
void DrawingForm::CloseTo(std::size_t depth) {
  if (depth >= 1 && depth < path_.size()) held_[path_[depth]].laterSibling = true;
  DrawHeld();
}

void DrawingForm::Close(const TreeSummary& whole) {
  if (style_.report) drawn_.append("\n" + whole.Text() + "\n");
}

void DrawingForm::Flush() {
  out_.Write(drawn_);
  drawn_.clear();
}

void DrawingForm::DrawHeld() {
  std::size_t textBegin = 0;
  for (const Held& node : held_) {
    if (node.depth > 0) {
      // The lines below the ancestors down to the parent, then this node's own glyph.
      drawn_.append(prefix_, 0, prefixEnds_[node.depth - 1]);
      drawn_.append(node.laterSibling ? glyphs_.branch : glyphs_.last);
    }
    prefixEnds_.resize(node.depth + 1);
    if (node.depth > 0) {
      prefix_.resize(prefixEnds_[node.depth - 1]);
      prefix_.append(node.laterSibling ? glyphs_.through : glyphs_.blank);
    }
    prefixEnds_[node.depth] = node.depth > 0 ? prefix_.size() : 0;
    const std::string_view segment(heldTexts_.data() + textBegin, node.segmentEnd - textBegin);
    const std::string_view label(heldTexts_.data() + node.segmentEnd, node.textEnd - node.segmentEnd);
    textBegin = node.textEnd;
    if (style_.color && node.branch) {
      drawn_.append(kBranchColor).append(segment).append(kColorEnd);
    } else {
      drawn_.append(segment);
    }
    drawn_.append(label);
    drawn_.push_back('\n');
    if (drawn_.size() >= kDrawnBytes) {
      out_.Write(drawn_);
      drawn_.clear();
    }
  }
  held_.clear();
  heldTexts_.clear();
  // The levels of the open path point into held_ no more; what they held is drawn.
  path_.clear();
}

void WriteOutline(const TTreeNodes& tree, std::string_view lineEnd, ByteSink& out, const WriteProgress& progress) {
  OutlineForm form(out, lineEnd);
  NodeFeed feed(form);
  FeedTree(tree, feed, progress);
}

void WriteDrawing(const TTreeNodes& tree, const TreeGlyphs& glyphs, ByteSink& out, const WriteProgress& progress) {
  DrawingForm form(out, glyphs, {});
  NodeFeed feed(form);
  FeedTree(tree, feed, progress);
}

// A first pass into a sink that keeps nothing finds the node that cannot be written, if any.
void WriteCodes(const TTreeNodes& tree, const CodePage& codePage, ByteSink& out, const WriteProgress& progress) {
  DiscardingSink discard;
  CodesForm check(discard, codePage);
  NodeFeed checking(check);
  FeedTree(tree, checking, {});
  CodesForm form(out, codePage);
  NodeFeed feed(form);
  FeedTree(tree, feed, progress);
}

}  // namespace pathtree::converter
