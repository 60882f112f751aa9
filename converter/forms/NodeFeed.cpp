#include "converter/forms/NodeFeed.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace pathtree::converter {

TreeSummary NodeForm::Summary() const { return {}; }

std::string TreeSummary::Text() const {
  return std::to_string(nodes) + (nodes == 1 ? " node, " : " nodes, ") + std::to_string(topLevel) + " top-level, depth " +
         std::to_string(depth);
}

void NodeFeed::Add(std::size_t depth, std::string_view text, std::optional<std::string_view> label) {
  // What the caller gives lasts only for the call.
  AddLasting(depth, text, label ? &*label : nullptr);
  KeepHeldText();
}

void NodeFeed::AddLasting(std::size_t depth, std::string_view text, const std::string_view* label) {
  const std::uint64_t number = number_++;
  if (held_ && depth > heldDepth_) heldBranch_ = true;
  if (depth >= maxDepth_) return;
  if (held_) form_.Node({heldDepth_, heldText_, depth > heldDepth_, heldBranch_, heldNumber_, heldLabel_});
  held_ = true;
  heldBranch_ = false;
  heldDepth_ = depth;
  heldText_ = text;
  if (label) heldLabel_ = *label;
  else heldLabel_.reset();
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

namespace {

// Lines are looked at eight bytes at a time: a node's depth and text are mostly a few bytes,
// whose ends a byte-by-byte look would guess wrong at nearly every line.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

std::uint64_t WordAt(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The first of the eight bytes of a word flagged by its high bit, in the order they stand.
std::size_t FirstFlagged(std::uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little) return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
  else return static_cast<std::size_t>(std::countl_zero(flags)) / 8;
}

// Past the tabs that stand from at on.
const char* PastTabs(const char* at, const char* end) {
  for (; end - at >= 8; at += 8) {
    const std::uint64_t other = WordAt(at) ^ (kEveryByte * '\t');
    if (other != 0) {
      // A byte other than a tab has a bit of its own set.
      constexpr std::uint64_t kLow = kEveryByte * 0x7f;
      const std::uint64_t flags = (((other & kLow) + kLow) | other) & ~kLow;
      return at + FirstFlagged(flags);
    }
  }
  while (at < end && *at == '\t') ++at;
  return at;
}

// The LF that ends the line from text on, or end.
const char* LineEndFrom(const char* text, const char* end) {
  for (; end - text >= 8; text += 8) {
    const std::uint64_t lf = WordAt(text) ^ (kEveryByte * '\n');
    // Exact in its first flagged byte: a byte flagged after a zero one may be wrong.
    const std::uint64_t flags = (lf - kEveryByte) & ~lf & (kEveryByte * 0x80);
    if (flags != 0) return text + FirstFlagged(flags);
  }
  const void* found = std::memchr(text, '\n', static_cast<std::size_t>(end - text));
  return found ? static_cast<const char*>(found) : end;
}

}  // namespace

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
    const char* const text = PastTabs(at, end);
    const char* const lineEnd = LineEndFrom(text, end);
    if (lineEnd == end) {
      begunLine_.assign(at, end);
      break;
    }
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
  const std::string_view label = text.substr(tab + 1);
  AddLasting(depth, text.substr(0, tab), &label);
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
