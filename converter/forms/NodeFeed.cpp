#include "converter/forms/NodeFeed.h"

#include <cstring>

namespace pathtree::converter {

TreeSummary NodeForm::Summary() const { return {}; }

std::string TreeSummary::Text() const {
  return std::to_string(nodes) + (nodes == 1 ? " node, " : " nodes, ") + std::to_string(topLevel) + " top-level, depth " +
         std::to_string(depth);
}

void NodeFeed::Add(std::size_t depth, std::string_view text, std::optional<std::string_view> label) {
  // What the caller gives lasts only for the call.
  AddLasting(depth, text, label);
  KeepHeldText();
}

void NodeFeed::AddLasting(std::size_t depth, std::string_view text, std::optional<std::string_view> label) {
  const std::uint64_t number = number_++;
  if (held_ && depth > heldDepth_) heldBranch_ = true;
  if (depth >= maxDepth_) return;
  if (held_) form_.Node({heldDepth_, heldText_, depth > heldDepth_, heldBranch_, heldNumber_, heldLabel_});
  held_ = true;
  heldBranch_ = false;
  heldDepth_ = depth;
  heldText_ = text;
  heldLabel_ = label;
  heldNumber_ = number;
}

// The held text outlives the piece or line it was read from only as a copy.
void NodeFeed::KeepHeldText() {
  if (!held_) return;
  if (heldText_.data() != heldCopy_.data()) {
    heldCopy_.assign(heldText_);
    heldText_ = heldCopy_;
  }
  if (heldLabel_ && heldLabel_->data() != heldLabelCopy_.data()) {
    heldLabelCopy_.assign(*heldLabel_);
    heldLabel_ = heldLabelCopy_;
  }
}

void NodeFeed::AddOutlineText(std::string_view piece) {
  if (!begunLine_.empty()) {
    const std::size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      begunLine_.append(piece);
      return;
    }
    begunLine_.append(piece.substr(0, end));
    AddOutlineLine(begunLine_);
    KeepHeldText();
    begunLine_.clear();
    piece.remove_prefix(end + 1);
  }
  // Each line's tabs are counted as it is found, and its text is read where it stands.
  const char* at = piece.data();
  const char* const end = at + piece.size();
  while (at < end) {
    const char* text = at;
    while (text < end && *text == '\t') ++text;
    const void* found = std::memchr(text, '\n', static_cast<std::size_t>(end - text));
    if (!found) {
      begunLine_.assign(at, end);
      break;
    }
    const char* const lineEnd = static_cast<const char*>(found);
    std::string_view segment(text, static_cast<std::size_t>(lineEnd - text));
    if (segment.ends_with('\r')) segment.remove_suffix(1);
    AddLineText(static_cast<std::size_t>(text - at), segment);
    at = lineEnd + 1;
  }
  KeepHeldText();
}

// No segment of an outline line holds a CR or begins with a tab, so a CR before the LF is the
// line end's and the leading tabs are the depth.
void NodeFeed::AddOutlineLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::size_t depth = 0;
  while (depth < line.size() && line[depth] == '\t') ++depth;
  AddLineText(depth, line.substr(depth));
}

void NodeFeed::AddLineText(std::size_t depth, std::string_view text) {
  const std::size_t tab = labelled_ ? text.find('\t') : std::string_view::npos;
  if (tab == std::string_view::npos) return AddLasting(depth, text);
  AddLasting(depth, text.substr(0, tab), text.substr(tab + 1));
}

void NodeFeed::End() {
  if (!begunLine_.empty()) {
    AddOutlineLine(begunLine_);
    KeepHeldText();
    begunLine_.clear();
  }
  if (held_) form_.Node({heldDepth_, heldText_, false, heldBranch_, heldNumber_, heldLabel_});
  held_ = false;
  form_.End();
}

}  // namespace pathtree::converter
