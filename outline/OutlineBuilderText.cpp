// The text a builder has made: put together whole or given in pieces, the branches it has open,
// and its roots against another builder's.
#include "outline/OutlineBuilderParts.h"

namespace pathtree {

namespace detail {

// Hands over the finished outline and answers questions about the branches still open and about
// another builder's roots. Finishing drops the lookup tables first and then empties the text, so
// questions about open branches belong before it. Whether the text holds runs decides the way out:
// without them the written bytes from hidden_ on are the outline already, with them it must be put
// together by group. Open and OpenBytes walk the current root, the path below it and, when
// merging, the children noted at each depth.
void OutlineBuilder::ReleaseLookup() noexcept {
  roots_.ReleaseLookup();
  paths_.Release();
  children_.Release();
}

std::string OutlineBuilder::FinishText() {
  ReleaseLookup();
  memory_.Charge(text_.Size());  // the lines written and the outline are both held while it is copied
  // Root offsets are asked for only where there are runs, so without them the root table can go
  // before the copy is made; the count passed on is then 0 and is not read.
  if (!text_.HasRuns()) roots_.Clear();
  return text_.TakeOutline(roots_.Count(), [this](std::uint32_t group) { return roots_.RootOf(group).offset; },
                           hidden_);
}

// With runs the groups' stretches are interleaved, so the whole outline is built first and given
// as one piece, or none if it is empty. That piece is a view into a local stream and ends with
// this call.
void OutlineBuilder::FinishInPieces(const std::function<void(std::string_view)>& take) {
  if (text_.HasRuns()) {
    const auto stream = Finish();
    if (stream->Size() > 0) take(stream->DataString());
    return;
  }
  ReleaseLookup();
  text_.TakeInPieces(take, hidden_);
}

// Gives false without calling take when there are runs; otherwise the text stays as it is.
bool OutlineBuilder::ShowInPieces(const std::function<void(std::string_view)>& take) const {
  if (text_.HasRuns()) return false;
  text_.ShowInPieces(take, hidden_);
  return true;
}

OpenBranches OutlineBuilder::Open() {
  OpenBranches open;
  if (current_ == RootTable::kNone) return open;
  open.path.emplace_back(text_.TextAt(roots_.RootOf(current_)));
  for (std::size_t depth = 1; depth <= paths_.Depth(); ++depth) open.path.emplace_back(text_.TextOf(paths_.At(depth)));
  if (!merged_) return open;
  // Indexed by depth, so entry 0 stays empty. A root with two open levels gives a path of 3 and
  // children at depths 1 to 3, the last being those below the deepest open node.
  open.children.resize(open.path.size() + 1);
  for (std::size_t depth = 1; depth < open.children.size(); ++depth)
    children_.ForEachChild(depth, [&](std::string_view child) {
      // A child that is itself on the open path is left out, as path already names it.
      if (depth >= open.path.size() || !match_.Equal(child, open.path[depth])) open.children[depth].emplace_back(child);
    });
  return open;
}

// Counts open children twice, unlike Open: root "a", open child "bc" and sibling "d" give 1 + 2 +
// 3 = 6 where Open lists 4 bytes.
std::size_t OutlineBuilder::OpenBytes() {
  if (current_ == RootTable::kNone) return 0;
  std::size_t bytes = roots_.RootOf(current_).length;
  for (std::size_t depth = 1; depth <= paths_.Depth(); ++depth) bytes += paths_.At(depth).place.length;
  if (merged_)
    for (std::size_t depth = 1; depth <= paths_.Depth() + 1; ++depth)
      children_.ForEachChild(depth, [&](std::string_view child) { bytes += child.size(); });
  return bytes;
}

bool OutlineBuilder::SharesARootWith(OutlineBuilder& other) {
  // The lookup reads this builder's text, which none of other's roots is.
  if (&other == this) return roots_.Count() > 0;
  for (std::uint32_t group = 0; group < other.roots_.Count(); ++group)
    if (roots_.Find(other.text_.TextAt(other.roots_.RootOf(group))) != RootTable::kNone) return true;
  return false;
}

// As each root came after the one made before it, they are the greatest and the least.
bool OutlineBuilder::RootsComeBefore(OutlineBuilder& other) {
  // With no order to keep, or no roots on one side, nothing can be out of place.
  if (!order_ || roots_.Count() == 0 || other.roots_.Count() == 0) return true;
  return order_->Before(text_.TextAt(roots_.RootOf(roots_.Count() - 1)), other.text_.TextAt(other.roots_.RootOf(0)));
}

}  // namespace detail

// The writer's calls from here on only forward to the builder held in state_.
std::size_t OutlineWriter::Size() const noexcept { return state_->builder.Size(); }
std::size_t OutlineWriter::Roots() const noexcept { return state_->builder.Roots(); }
bool OutlineWriter::SharesARootWith(OutlineWriter& other) { return state_->builder.SharesARootWith(other.state_->builder); }
std::unique_ptr<TStringStream> OutlineWriter::Finish() { return state_->builder.Finish(); }
void OutlineWriter::Watch(bool merged, bool oneRoot) { state_->builder.Watch(merged, oneRoot); }
void OutlineWriter::WatchOrder(SiblingOrder order) { state_->builder.WatchOrder(order); }
bool OutlineWriter::RootsComeBefore(OutlineWriter& other) { return state_->builder.RootsComeBefore(other.state_->builder); }
OpenBranches OutlineWriter::Open() { return state_->builder.Open(); }
std::size_t OutlineWriter::OpenBytes() { return state_->builder.OpenBytes(); }
const WatchStop& OutlineWriter::Stopped() const noexcept { return state_->builder.Stop(); }
void OutlineWriter::FinishInPieces(const std::function<void(std::string_view)>& take) {
  state_->builder.FinishInPieces(take);
}
bool OutlineWriter::ShowInPieces(const std::function<void(std::string_view)>& take) const {
  return state_->builder.ShowInPieces(take);
}

}  // namespace pathtree
