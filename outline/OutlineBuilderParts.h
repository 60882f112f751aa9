#pragma once
// The builder behind OutlineWriter and BuildOutline: its parts, and the calls of its rule
// (OutlineBuilder.cpp) and of its text made (OutlineBuilderText.cpp).
//
// Each code goes from its reading (in place where it is plain, else split) through the root
// table, which selects its group, to the group's open path, against which its segments are
// tested, and its new lines go to the outline text. The reading says where segments end and
// which are the same; everything after the splitting takes segments of either reading alike.

#include <pathtree/OutlineBuilder.h>
#include <pathtree/PathCode.h>
#include "outline/LabelledCode.h"
#include "outline/OpenPaths.h"
#include "outline/OutlineText.h"
#include "outline/PlainCodeReader.h"
#include "outline/RootTable.h"
#include "outline/SegmentMatch.h"
#include "outline/SiblingOrder.h"
#include "outline/WorkingMemory.h"
#include "outline/WrittenChildren.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pathtree::detail {

class OutlineBuilder {
public:
  OutlineBuilder(std::size_t budget, LineEnd lineEnd, const CodeReading& reading = {});

  void Add(std::string_view code);
  // Each line is read in place where it is plain, so that cutting the lines and reading the
  // codes take one pass over the bytes.
  // A watching builder that stops gives the lines added before the one it stopped on.
  std::size_t AddLines(std::string_view text);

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
  void Reset(std::size_t budget);
  const WatchStop& Stop() const noexcept { return stop_; }

  std::size_t Size() const noexcept { return text_.Size() - hidden_; }
  std::size_t Roots() const noexcept { return roots_.Count(); }

  // The text made (OutlineBuilderText.cpp), as OutlineWriter gives it.
  std::string FinishText();
  std::unique_ptr<TStringStream> Finish() { return std::make_unique<TStringStream>(FinishText()); }
  void FinishInPieces(const std::function<void(std::string_view)>& take);
  bool ShowInPieces(const std::function<void(std::string_view)>& take) const;
  // The open branches of the group written last (see OutlineWriter::Open).
  OpenBranches Open();
  std::size_t OpenBytes();
  // Opens the branches of open as they were, each node's children before the one on the path,
  // but as lines that the outline leaves out.
  void Reopen(const OpenBranches& open);
  // Whether a root of other's codes is the same as one of these.
  bool SharesARootWith(OutlineBuilder& other);
  // Watching an order, whether this builder's last root comes before other's first.
  bool RootsComeBefore(OutlineBuilder& other);

private:
  // Segments given one by one, as AddSegments reads them.
  struct GivenSegments {
    const std::vector<std::string_view>& segments;
    std::size_t Count() const noexcept { return segments.size(); }
    std::string_view operator[](std::size_t at) const noexcept { return segments[at]; }
  };

  // The rule's steps (OutlineBuilder.cpp).
  bool AddLabelled(std::string_view line);
  bool AddCut(const LabelledCode& cut);
  std::size_t AddLabelledLines(std::string_view text);
  template <class Segments>
  bool AddSegments(const Segments& segments, std::size_t shared, std::optional<std::string_view> label = std::nullopt);
  WrittenSegment WriteLastLine(std::size_t depth, std::string_view segment, std::optional<std::string_view> label);
  bool LabelCanStand(std::string_view segment, std::string_view label);
  template <class Segments>
  bool WrittenNodeHasLabel(const Segments& segments, std::uint32_t group);
  template <class Segments>
  bool AddMergedLines(const Segments& segments, std::size_t depth, std::uint32_t group,
                      std::optional<std::string_view> label);
  bool StopsOnRoot(std::string_view root);
  bool StopOn(WatchStop::Reason reason, std::string_view segment);
  std::uint32_t GroupOf(std::string_view root, std::optional<std::string_view> label = std::nullopt);
  template <class Segments>
  void ChargeLines(const Segments& segments, std::size_t from, std::optional<std::string_view> label);
  // What only the lookup and the open paths needed goes first, to make room for the outline.
  void ReleaseLookup() noexcept;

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
  std::optional<SiblingComparison> order_;  // merging, the order that siblings are to come in
  WatchStop stop_;
  PlainCodeReader reader_;
  SegmentList segments_;
  std::uint32_t current_ = RootTable::kNone;  // the group being written
  std::size_t hidden_ = 0;  // bytes of text at the start that Reopen wrote, which the outline leaves out
};

}  // namespace pathtree::detail

namespace pathtree {

struct OutlineWriter::State {
  State(std::size_t budget, LineEnd lineEnd, const CodeReading& reading) : builder(budget, lineEnd, reading), budget(budget) {}
  detail::OutlineBuilder builder;
  std::size_t budget;
};

}  // namespace pathtree
