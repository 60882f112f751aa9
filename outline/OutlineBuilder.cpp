// The builder's rule: which segments of each code become lines, and where.
#include "outline/OutlineBuilderParts.h"

#include <pathtree/SegmentText.h>
#include "outline/CodeLines.h"
#include "outline/LabelledCode.h"

#include <algorithm>
#include <new>

namespace pathtree {

namespace detail {

namespace {

std::string_view BytesOf(LineEnd lineEnd) { return lineEnd == LineEnd::Lf ? "\n" : "\r\n"; }

}  // namespace

OutlineBuilder::OutlineBuilder(std::size_t budget, LineEnd lineEnd, const CodeReading& reading)
    : separator_(reading.separator), labelSeparator_(reading.labelSeparator), match_(reading.caseSensitive),
      memory_(budget), text_(BytesOf(lineEnd), memory_), roots_(match_, text_, memory_), paths_(text_, memory_),
      children_(match_, text_), reader_(codePage_, separator_) {
  memory_.Count(text_);
  memory_.Count(roots_);
  memory_.Count(paths_);
  memory_.Count(children_);
}

inline void OutlineBuilder::Add(std::string_view code) {
  if (Stopped()) return;
  if (labelSeparator_) {
    AddLabelled(code);
  } else if (const std::optional<PlainCode> plain = reader_.ReadCode(code)) {
    AddSegments(*plain, plain->Shared());
  } else {
    SplitAtSeparator(code, separator_, segments_, codePage_);
    AddSegments(segments_, 0);
  }
}

// A code cut at its label separator, read in place where it is plain.
inline bool OutlineBuilder::AddLabelled(std::string_view line) {
  return AddCut(CutLabel(line, *labelSeparator_, codePage_));
}

inline bool OutlineBuilder::AddCut(const LabelledCode& cut) {
  if (const std::optional<PlainCode> plain = reader_.ReadCode(cut.code))
    return AddSegments(*plain, plain->Shared(), cut.label);
  SplitAtSeparator(cut.code, separator_, segments_, codePage_);
  return AddSegments(segments_, 0, cut.label);
}

inline std::size_t OutlineBuilder::AddLines(std::string_view text) {
  if (Stopped()) return 0;
  if (labelSeparator_) return AddLabelledLines(text);
  const char* const start = text.data();
  std::size_t lines = 0;
  while (!text.empty()) {
    std::size_t next = 0;
    bool added = true;
    if (const std::optional<PlainCode> plain = reader_.ReadLine(text)) {
      added = AddSegments(*plain, plain->Shared());
      next = NextCodeLine(text, plain->Text().size());
    } else {
      const CodeLine line = FirstCodeLine(text);
      SplitAtSeparator(line.code, separator_, segments_, codePage_);
      added = AddSegments(segments_, 0);
      next = line.next;
    }
    if (!added) {
      stop_.line = lines;
      stop_.offset = static_cast<std::size_t>(text.data() - start);
      return lines;
    }
    ++lines;
    text.remove_prefix(next);
  }
  return lines;
}

// A separator of one byte in a code page of one-byte characters is found as the line's end is.
inline std::size_t OutlineBuilder::AddLabelledLines(std::string_view text) {
  const char* const start = text.data();
  const bool oneByte = labelSeparator_->size() == 1 && labelSeparator_->front() != '\r' &&
                       labelSeparator_->front() != '\n' && codePage_.CharacterRule() == CodePage::Rule::SingleBytes;
  std::size_t lines = 0;
  for (std::size_t next = 0; !text.empty(); ++lines, text.remove_prefix(next)) {
    bool added = false;
    if (oneByte) {
      const LabelledLine line = FirstLabelledLine(text, labelSeparator_->front());
      added = AddCut(line.cut);
      next = line.next;
    } else {
      const CodeLine line = FirstCodeLine(text);
      added = AddLabelled(line.code);
      next = line.next;
    }
    if (added) continue;
    stop_.line = lines;
    stop_.offset = static_cast<std::size_t>(text.data() - start);
    break;
  }
  return lines;
}

void OutlineBuilder::Reset(std::size_t budget) {
  text_.Clear();
  roots_.Clear();
  paths_.Clear();
  children_.Clear();
  memory_.SetLimit(budget);
  reader_.Forget();
  stop_ = WatchStop{};
  current_ = RootTable::kNone;
  hidden_ = 0;
}

void OutlineBuilder::Reopen(const OpenBranches& open) {
  if (open.path.empty()) return;
  std::vector<std::string_view> code(open.path.begin(), open.path.end());
  for (std::size_t depth = 1; depth < open.children.size(); ++depth) {
    for (const std::string& child : open.children[depth]) {
      code.resize(depth);
      code.push_back(child);
      AddSegments(GivenSegments{code}, 0);
    }
    code.assign(open.path.begin(), open.path.end());
  }
  AddSegments(GivenSegments{code}, 0);
  hidden_ = text_.Size();
}

// A segment at depth d is written unless all segments above it were already written and the
// line the group last wrote at depth d is the same segment (SegmentMatch). The first
// `shared` segments are, byte for byte, those of the code before, which left them open in
// the group being written: present without a comparison.
// A label goes with the line of the code's last segment.
// Gives false, having added nothing, where the watch stops on the code.
template <class Segments>
inline bool OutlineBuilder::AddSegments(const Segments& segments, std::size_t shared,
                                        std::optional<std::string_view> label) {
  if (segments.Count() == 0) return true;
  if (label && !LabelCanStand(segments[segments.Count() - 1], *label)) [[unlikely]]
    return false;
  if (shared == 0 && (merged_ || oneRoot_) && StopsOnRoot(segments[0])) [[unlikely]]
    return false;
  const std::optional<std::string_view> rootLabel = segments.Count() == 1 ? label : std::nullopt;
  const std::uint32_t group = shared > 0 ? current_ : GroupOf(segments[0], rootLabel);
  std::size_t depth = std::max<std::size_t>(1, shared);
  while (depth < segments.Count() && depth <= paths_.Depth() && match_.Equal(text_.TextOf(paths_.At(depth)), segments[depth]))
    ++depth;
  if (depth == segments.Count()) return !label || WrittenNodeHasLabel(segments, group);
  if (merged_) [[unlikely]]
    return AddMergedLines(segments, depth, group, label);
  ChargeLines(segments, depth, label);
  text_.StartWriting(group, false, roots_.Count());
  for (; depth + 1 < segments.Count(); ++depth) paths_.Open(depth, text_.WriteLine(depth, segments[depth]));
  paths_.Open(depth, WriteLastLine(depth, segments[depth], label));
  return true;
}

inline WrittenSegment OutlineBuilder::WriteLastLine(std::size_t depth, std::string_view segment,
                                                   std::optional<std::string_view> label) {
  return label ? text_.WriteLabelledLine(depth, segment, *label) : text_.WriteLine(depth, segment);
}

// A new labelled line loads as its node and label only where its segment is not empty (its
// tab would read as a level) and its label holds no line end or NUL; a written node keeps
// the line it has. Either stops the writer, false, as AddSegments gives then.
inline bool OutlineBuilder::LabelCanStand(std::string_view segment, std::string_view label) {
  return (!segment.empty() && LabelFitsOutlineLine(label)) || StopOn(WatchStop::Reason::LabelUncarried, segment);
}

// The node that a code names without a new line keeps the label it was written with, the
// first given; a label for a node written without one comes too late.
template <class Segments>
inline bool OutlineBuilder::WrittenNodeHasLabel(const Segments& segments, std::uint32_t group) {
  const std::size_t depth = segments.Count() - 1;
  const TextPlace place = depth == 0 ? roots_.RootOf(group) : paths_.At(depth).place;
  return text_.Labelled(place) || StopOn(WatchStop::Reason::LabelComesLate, segments[depth]);
}

// Merging, the lines of a code from the depth where it leaves its group's open path, unless
// the open node above that depth already has the child it names.
template <class Segments>
[[gnu::noinline]] bool OutlineBuilder::AddMergedLines(const Segments& segments, std::size_t depth, std::uint32_t group,
                                                      std::optional<std::string_view> label) {
  // Below the open path's deepest node nothing has been written yet.
  if (depth <= paths_.Depth() && children_.Has(depth, segments[depth]))
    return StopOn(WatchStop::Reason::BranchComesBack, segments[depth]);
  // The open node above has children, the last of them made the one open at this depth.
  if (order_ && depth <= paths_.Depth() && !order_->Before(text_.TextOf(paths_.At(depth)), segments[depth]))
    return StopOn(WatchStop::Reason::OutOfOrder, segments[depth]);
  ChargeLines(segments, depth, label);
  text_.StartWriting(group, false, roots_.Count());
  for (; depth < segments.Count(); ++depth) {
    const WrittenSegment written = depth + 1 < segments.Count() ? text_.WriteLine(depth, segments[depth])
                                                                : WriteLastLine(depth, segments[depth], label);
    paths_.Open(depth, written);
    children_.Note(depth, segments[depth], written);
  }
  return true;
}

// Whether the watch stops on a code with this root, as the one root it takes is another, as
// merging goes back to a group that another group came after, or as a new root does not come
// after the root made last (merging, the group being written) in the order watched.
[[gnu::noinline]] bool OutlineBuilder::StopsOnRoot(std::string_view root) {
  if (current_ == RootTable::kNone) return false;
  if (match_.Equal(text_.TextAt(roots_.RootOf(current_)), root)) return false;
  if (oneRoot_ || roots_.Find(root) != RootTable::kNone) {
    StopOn(oneRoot_ ? WatchStop::Reason::OtherRoot : WatchStop::Reason::RootComesBack, root);
    return true;
  }
  if (!order_ || order_->Before(text_.TextAt(roots_.RootOf(current_)), root)) return false;
  StopOn(WatchStop::Reason::OutOfOrder, root);
  return true;
}

// Notes what stopped the watch; false, as AddSegments gives then.
inline bool OutlineBuilder::StopOn(WatchStop::Reason reason, std::string_view segment) {
  stop_.reason = reason;
  stop_.segment.assign(segment);
  return false;
}

// The group whose root is the same as root, made with its root line, and the label of a code
// of the root alone, when there is none; it becomes the group being written.
inline std::uint32_t OutlineBuilder::GroupOf(std::string_view root, std::optional<std::string_view> label) {
  const RootTable::Found found = roots_.FindOrMake(root);
  if (found.made) {
    paths_.AddGroup();
    memory_.Charge(text_.LineLength(0, root.size() + (label ? 1 + label->size() : 0)));
    text_.StartWriting(found.group, true, roots_.Count());
    WriteLastLine(0, root, label);
    if (merged_) children_.Clear();
  }
  paths_.Select(found.group);
  current_ = found.group;
  return found.group;
}

// Counts the lines of a code from depth `from` on against the budget, failing before
// anything is written when they would take the conversion past it.
template <class Segments>
inline void OutlineBuilder::ChargeLines(const Segments& segments, std::size_t from,
                                        std::optional<std::string_view> label) {
  std::size_t bytes = label ? 1 + label->size() : 0;
  for (std::size_t depth = from; depth < segments.Count(); ++depth) {
    bytes += text_.LineLength(depth, segments[depth].size());
    if (bytes > memory_.Limit()) throw std::bad_alloc();  // also keeps the sum from overflowing
  }
  // Lines that fit the newest block take no new memory (the open path grows with the code
  // only), so the budget is looked at only when a block is about to be added.
  if (bytes > text_.TailRoom()) memory_.Charge(bytes + (segments.Count() - from) * sizeof(WrittenSegment));
}

}  // namespace detail

namespace {

// The codes given as strings and as views take one way through the builder.
template <class Code>
std::string TextOf(std::span<const Code> pathCodes, LineEnd lineEnd) {
  detail::OutlineBuilder builder(kConversionMemoryBudget, lineEnd);
  for (const Code& code : pathCodes) builder.Add(code);
  return builder.FinishText();
}

}  // namespace

std::unique_ptr<TStringStream> BuildOutline(std::span<const std::string> pathCodes, LineEnd lineEnd) {
  return std::make_unique<TStringStream>(TextOf(pathCodes, lineEnd));
}

std::unique_ptr<TStringStream> BuildOutline(std::span<const std::string_view> pathCodes, LineEnd lineEnd) {
  return std::make_unique<TStringStream>(TextOf(pathCodes, lineEnd));
}

std::string BuildOutlineText(std::span<const std::string> pathCodes, LineEnd lineEnd) {
  return TextOf(pathCodes, lineEnd);
}

std::string BuildOutlineText(std::span<const std::string_view> pathCodes, LineEnd lineEnd) {
  return TextOf(pathCodes, lineEnd);
}

std::string BuildCheckedOutlineText(std::span<const std::string> pathCodes, LineEnd lineEnd) {
  CheckSegmentsFitOutlineLines(pathCodes);
  return TextOf(pathCodes, lineEnd);
}

std::string BuildCheckedOutlineText(std::span<const std::string_view> pathCodes, LineEnd lineEnd) {
  CheckSegmentsFitOutlineLines(pathCodes);
  return TextOf(pathCodes, lineEnd);
}

OutlineWriter::OutlineWriter(std::size_t memoryBudget, LineEnd lineEnd, CodeReading reading)
    : state_(std::make_unique<State>(memoryBudget, lineEnd, reading)) {}
OutlineWriter::~OutlineWriter() = default;
void OutlineWriter::Add(std::string_view code) { state_->builder.Add(code); }
std::size_t OutlineWriter::AddLines(std::string_view text) { return state_->builder.AddLines(text); }
void OutlineWriter::Reset(std::size_t memoryBudget) {
  state_->builder.Reset(memoryBudget);
  state_->budget = memoryBudget;
}
void OutlineWriter::Reopen(const OpenBranches& open) { state_->builder.Reopen(open); }
// The text goes, and the builder begins again from the branches that stay open, as lines left out.
void OutlineWriter::GiveWritten(const OpenBranches& open, const std::function<void(std::string_view)>& take) {
  state_->builder.FinishInPieces(take);
  state_->builder.Reset(state_->budget);
  state_->builder.Reopen(open);
}

}  // namespace pathtree
