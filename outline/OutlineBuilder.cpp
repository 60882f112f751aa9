// The builder's rule: which segments of each code become lines, and where.
#include <pathtree/OutlineBuilder.h>

#include <pathtree/PathCode.h>
#include <pathtree/SegmentText.h>
#include "outline/CodeLines.h"
#include "outline/LabelledCode.h"
#include "outline/OpenPaths.h"
#include "outline/OutlineText.h"
#include "outline/PlainCodeReader.h"
#include "outline/RootTable.h"
#include "outline/SegmentMatch.h"
#include "outline/SiblingOrder.h"
#include "outline/WorkingMemory.h"
#include "outline/WrittenChildren.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree {

namespace {

std::string_view BytesOf(LineEnd lineEnd) { return lineEnd == LineEnd::Lf ? "\n" : "\r\n"; }

// Each code goes from its reading (in place where it is plain, else split) through the root
// table, which selects its group, to the group's open path, against which its segments are
// tested, and its new lines go to the outline text. The reading says where segments end and
// which are the same; everything after the splitting takes segments of either reading alike.
class OutlineBuilder {
public:
  OutlineBuilder(std::size_t budget, LineEnd lineEnd, const CodeReading& reading = {})
      : separator_(reading.separator), labelSeparator_(reading.labelSeparator), match_(reading.caseSensitive), memory_(budget), text_(BytesOf(lineEnd), memory_),
        roots_(match_, text_, memory_), paths_(text_, memory_), children_(match_, text_), reader_(codePage_, separator_) {
    memory_.Count(text_);
    memory_.Count(roots_);
    memory_.Count(paths_);
    memory_.Count(children_);
  }

  void Add(std::string_view code) {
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
  bool AddLabelled(std::string_view line) {
    const LabelledCode cut = CutLabel(line, *labelSeparator_, codePage_);
    if (const std::optional<PlainCode> plain = reader_.ReadCode(cut.code))
      return AddSegments(*plain, plain->Shared(), cut.label);
    SplitAtSeparator(cut.code, separator_, segments_, codePage_);
    return AddSegments(segments_, 0, cut.label);
  }

  // Each line is read in place where it is plain, so that cutting the lines and reading the
  // codes take one pass over the bytes.
  // A watching builder that stops gives the lines added before the one it stopped on.
  std::size_t AddLines(std::string_view text) {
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

  std::size_t AddLabelledLines(std::string_view text) {
    const char* const start = text.data();
    std::size_t lines = 0;
    for (CodeLine line; !text.empty(); ++lines, text.remove_prefix(line.next)) {
      line = FirstCodeLine(text);
      if (AddLabelled(line.code)) continue;
      stop_.line = lines;
      stop_.offset = static_cast<std::size_t>(text.data() - start);
      break;
    }
    return lines;
  }

  void Watch(bool merged, bool oneRoot) {
    merged_ = merged;
    oneRoot_ = oneRoot;
  }
  void WatchOrder(SiblingOrder order) {
    if (order == SiblingOrder::Input) order_.reset();
    else order_.emplace(order);
  }
  bool Stopped() const noexcept { return stop_.reason != WatchStop::Reason::None; }
  // Begins again under a new budget, as a builder just made that watches as this one does; what
  // the reading made (its letter case, its code page, its plain reader) stays.
  void Reset(std::size_t budget) {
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
  const WatchStop& Stop() const noexcept { return stop_; }

  std::size_t Size() const noexcept { return text_.Size() - hidden_; }
  std::size_t Roots() const noexcept { return roots_.Count(); }

  std::string FinishText() {
    ReleaseLookup();
    memory_.Charge(text_.Size());  // the lines written and the outline are both held while it is copied
    if (!text_.HasRuns()) roots_.Clear();
    return text_.TakeOutline(roots_.Count(), [this](std::uint32_t group) { return roots_.RootOf(group).offset; },
                             hidden_);
  }

  std::unique_ptr<TStringStream> Finish() { return std::make_unique<TStringStream>(FinishText()); }

  void FinishInPieces(const std::function<void(std::string_view)>& take) {
    if (text_.HasRuns()) {
      const auto stream = Finish();
      if (stream->Size() > 0) take(stream->DataString());
      return;
    }
    ReleaseLookup();
    text_.TakeInPieces(take, hidden_);
  }

  // The open branches of the group written last (see OutlineWriter::Open).
  OpenBranches Open() {
    OpenBranches open;
    if (current_ == RootTable::kNone) return open;
    open.path.emplace_back(text_.TextAt(roots_.RootOf(current_)));
    for (std::size_t depth = 1; depth <= paths_.Depth(); ++depth) open.path.emplace_back(text_.TextOf(paths_.At(depth)));
    if (!merged_) return open;
    open.children.resize(open.path.size() + 1);
    for (std::size_t depth = 1; depth < open.children.size(); ++depth)
      children_.ForEachChild(depth, [&](std::string_view child) {
        if (depth >= open.path.size() || !match_.Equal(child, open.path[depth])) open.children[depth].emplace_back(child);
      });
    return open;
  }

  std::size_t OpenBytes() {
    if (current_ == RootTable::kNone) return 0;
    std::size_t bytes = roots_.RootOf(current_).length;
    for (std::size_t depth = 1; depth <= paths_.Depth(); ++depth) bytes += paths_.At(depth).place.length;
    if (merged_)
      for (std::size_t depth = 1; depth <= paths_.Depth() + 1; ++depth)
        children_.ForEachChild(depth, [&](std::string_view child) { bytes += child.size(); });
    return bytes;
  }

  // Opens the branches of open as they were, each node's children before the one on the path,
  // but as lines that the outline leaves out.
  void Reopen(const OpenBranches& open) {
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

  bool ShowInPieces(const std::function<void(std::string_view)>& take) const {
    if (text_.HasRuns()) return false;
    text_.ShowInPieces(take, hidden_);
    return true;
  }

  // Whether a root of other's codes is the same as one of these.
  bool SharesARootWith(OutlineBuilder& other) {
    // The lookup reads this builder's text, which none of other's roots is.
    if (&other == this) return roots_.Count() > 0;
    for (std::uint32_t group = 0; group < other.roots_.Count(); ++group)
      if (roots_.Find(other.text_.TextAt(other.roots_.RootOf(group))) != RootTable::kNone) return true;
    return false;
  }

  // Watching an order, whether this builder's last root comes before other's first: as each
  // root came after the one made before it, they are the greatest and the least.
  bool RootsComeBefore(OutlineBuilder& other) {
    if (!order_ || roots_.Count() == 0 || other.roots_.Count() == 0) return true;
    return order_->Before(text_.TextAt(roots_.RootOf(roots_.Count() - 1)), other.text_.TextAt(other.roots_.RootOf(0)));
  }

private:
  // Segments given one by one, as AddSegments reads them.
  struct GivenSegments {
    const std::vector<std::string_view>& segments;
    std::size_t Count() const noexcept { return segments.size(); }
    std::string_view operator[](std::size_t at) const noexcept { return segments[at]; }
  };

  // A segment at depth d is written unless all segments above it were already written and the
  // line the group last wrote at depth d is the same segment (SegmentMatch). The first
  // `shared` segments are, byte for byte, those of the code before, which left them open in
  // the group being written: present without a comparison.
  // A label goes with the line of the code's last segment.
  // Gives false, having added nothing, where the watch stops on the code.
  template <class Segments>
  bool AddSegments(const Segments& segments, std::size_t shared, std::optional<std::string_view> label = std::nullopt) {
    if (segments.Count() == 0) return true;
    if (label && !LabelCanStand(segments[segments.Count() - 1], *label)) [[unlikely]]
      return false;
    if (shared == 0 && (merged_ || oneRoot_) && StopsOnRoot(segments[0])) [[unlikely]]
      return false;
    const std::uint32_t group = shared > 0 ? current_ : GroupOf(segments[0], segments.Count() == 1 ? label : std::nullopt);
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

  WrittenSegment WriteLastLine(std::size_t depth, std::string_view segment, std::optional<std::string_view> label) {
    return label ? text_.WriteLabelledLine(depth, segment, *label) : text_.WriteLine(depth, segment);
  }

  // A new labelled line loads as its node and label only where its segment is not empty (its
  // tab would read as a level) and its label holds no line end or NUL; a written node keeps
  // the line it has. Either stops the writer, false, as AddSegments gives then.
  bool LabelCanStand(std::string_view segment, std::string_view label) {
    return (!segment.empty() && LabelFitsOutlineLine(label)) || StopOn(WatchStop::Reason::LabelUncarried, segment);
  }

  // The node that a code names without a new line keeps the label it was written with, the
  // first given; a label for a node written without one comes too late.
  template <class Segments>
  bool WrittenNodeHasLabel(const Segments& segments, std::uint32_t group) {
    const std::size_t depth = segments.Count() - 1;
    const TextPlace place = depth == 0 ? roots_.RootOf(group) : paths_.At(depth).place;
    return text_.Labelled(place) || StopOn(WatchStop::Reason::LabelComesLate, segments[depth]);
  }

  // Merging, the lines of a code from the depth where it leaves its group's open path, unless
  // the open node above that depth already has the child it names.
  template <class Segments>
  [[gnu::noinline]] bool AddMergedLines(const Segments& segments, std::size_t depth, std::uint32_t group,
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
  [[gnu::noinline]] bool StopsOnRoot(std::string_view root) {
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
  bool StopOn(WatchStop::Reason reason, std::string_view segment) {
    stop_.reason = reason;
    stop_.segment.assign(segment);
    return false;
  }

  // The group whose root is the same as root, made with its root line, and the label of a code
  // of the root alone, when there is none; it becomes the group being written.
  std::uint32_t GroupOf(std::string_view root, std::optional<std::string_view> label = std::nullopt) {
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
  void ChargeLines(const Segments& segments, std::size_t from, std::optional<std::string_view> label) {
    std::size_t bytes = label ? 1 + label->size() : 0;
    for (std::size_t depth = from; depth < segments.Count(); ++depth) {
      bytes += text_.LineLength(depth, segments[depth].size());
      if (bytes > memory_.Limit()) throw std::bad_alloc();  // also keeps the sum from overflowing
    }
    // Lines that fit the newest block take no new memory (the open path grows with the code
    // only), so the budget is looked at only when a block is about to be added.
    if (bytes > text_.TailRoom()) memory_.Charge(bytes + (segments.Count() - from) * sizeof(WrittenSegment));
  }

  // What only the lookup and the open paths needed goes first, to make room for the outline.
  void ReleaseLookup() noexcept {
    roots_.ReleaseLookup();
    paths_.Release();
    children_.Release();
  }

  const CodePage codePage_ = CodePage::Current();
  const std::string separator_;  // empty for the window's splitting
  const std::optional<std::string> labelSeparator_;
  const SegmentMatch match_;
  WorkingMemory memory_;
  OutlineText text_;
  RootTable roots_;
  OpenPaths paths_;
  WrittenChildren children_;
  bool merged_ = false;
  bool oneRoot_ = false;
  std::optional<detail::SiblingComparison> order_;  // merging, the order that siblings are to come in
  WatchStop stop_;
  PlainCodeReader reader_;
  SegmentList segments_;
  std::uint32_t current_ = RootTable::kNone;  // the group being written
  std::size_t hidden_ = 0;  // bytes of text at the start that Reopen wrote, which the outline leaves out
};

}  // namespace

namespace {

// The codes given as strings and as views take one way through the builder.
template <class Code>
std::string TextOf(std::span<const Code> pathCodes, LineEnd lineEnd) {
  OutlineBuilder builder(kConversionMemoryBudget, lineEnd);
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

struct OutlineWriter::State {
  State(std::size_t budget, LineEnd lineEnd, const CodeReading& reading) : builder(budget, lineEnd, reading), budget(budget) {}
  OutlineBuilder builder;
  std::size_t budget;
};

OutlineWriter::OutlineWriter(std::size_t memoryBudget, LineEnd lineEnd, CodeReading reading)
    : state_(std::make_unique<State>(memoryBudget, lineEnd, reading)) {}
OutlineWriter::~OutlineWriter() = default;
void OutlineWriter::Add(std::string_view code) { state_->builder.Add(code); }
std::size_t OutlineWriter::AddLines(std::string_view text) { return state_->builder.AddLines(text); }
std::size_t OutlineWriter::Size() const noexcept { return state_->builder.Size(); }
std::size_t OutlineWriter::Roots() const noexcept { return state_->builder.Roots(); }
bool OutlineWriter::SharesARootWith(OutlineWriter& other) { return state_->builder.SharesARootWith(other.state_->builder); }
std::unique_ptr<TStringStream> OutlineWriter::Finish() { return state_->builder.Finish(); }
void OutlineWriter::Watch(bool merged, bool oneRoot) { state_->builder.Watch(merged, oneRoot); }
void OutlineWriter::WatchOrder(SiblingOrder order) { state_->builder.WatchOrder(order); }
bool OutlineWriter::RootsComeBefore(OutlineWriter& other) { return state_->builder.RootsComeBefore(other.state_->builder); }
void OutlineWriter::Reset(std::size_t memoryBudget) {
  state_->builder.Reset(memoryBudget);
  state_->budget = memoryBudget;
}
OpenBranches OutlineWriter::Open() { return state_->builder.Open(); }
std::size_t OutlineWriter::OpenBytes() { return state_->builder.OpenBytes(); }
void OutlineWriter::Reopen(const OpenBranches& open) { state_->builder.Reopen(open); }
// The text goes, and the builder begins again from the branches that stay open, as lines left out.
void OutlineWriter::GiveWritten(const OpenBranches& open, const std::function<void(std::string_view)>& take) {
  state_->builder.FinishInPieces(take);
  state_->builder.Reset(state_->budget);
  state_->builder.Reopen(open);
}
const WatchStop& OutlineWriter::Stopped() const noexcept { return state_->builder.Stop(); }
void OutlineWriter::FinishInPieces(const std::function<void(std::string_view)>& take) {
  state_->builder.FinishInPieces(take);
}
bool OutlineWriter::ShowInPieces(const std::function<void(std::string_view)>& take) const {
  return state_->builder.ShowInPieces(take);
}

}  // namespace pathtree
