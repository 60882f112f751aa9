// A list's tree as its callers see it: each member hands on to the state that holds the nodes.
#include <pathtree/ListTree.h>

#include "outline/ListTreeState.h"

#include <utility>

namespace pathtree {

// The budget is capped at kConversionMemoryBudget, so a larger one gains nothing.
ListTree::ListTree(BuildOptions options, std::size_t memoryBudget)
    : state_(std::make_unique<State>(std::move(options), memoryBudget)) {}

// Defaulted here, where State is a complete type that can be destroyed.
ListTree::~ListTree() = default;

// A code without segments adds nothing, and a label given to a node that has one is dropped.
void ListTree::Add(std::string_view code, std::uint64_t origin, std::optional<std::string_view> label) {
  state_->Add(code, origin, label);
}

void ListTree::AddSegments(const SegmentList& segments, std::uint64_t origin, std::optional<std::string_view> label) {
  state_->AddSegments(segments, origin, label);
}

void ListTree::AddAll(std::span<const Code> codes) { state_->AddAll(codes); }

// Nodes are numbered from 0 as they are made, so this is also the next node's number.
std::size_t ListTree::Count() const noexcept { return state_->count_; }

std::size_t ListTree::MemoryUsage() const noexcept { return state_->MemoryUsage(); }

// The empty slot that ends a look-up counts too, so a miss adds at least one.
std::uint64_t ListTree::SlotsProbed() const noexcept { return state_->SlotsProbed(); }

void ListTree::Clear() noexcept { state_->Clear(); }

void ListTree::Split(std::string_view code, SegmentList& segments) const { state_->Split(code, segments); }

bool ListTree::Same(std::string_view a, std::string_view b) const { return state_->Same(a, b); }

void ListTree::Visit(const Visitor& visit) const { state_->Visit(visit); }

void ListTree::VisitTexts(const TextVisitor& visit) const { state_->VisitTexts(visit); }

std::vector<std::uint32_t> ListTree::Fill(TTreeNodes& tree, std::optional<std::string_view> labelAfter) const {
  return state_->Fill(tree, labelAfter);
}

std::string_view ListTree::Segment(std::uint32_t node) const { return state_->Text(node); }

std::uint64_t ListTree::Origin(std::uint32_t node) const { return state_->Origin(node); }

// Empty both for no label and for an empty one; HasLabel tells them apart.
std::string_view ListTree::Label(std::uint32_t node) const { return state_->Label(node); }

bool ListTree::HasLabel(std::uint32_t node) const { return state_->HasLabel(node); }

// Falls back to Origin without a label. If origin 5 makes a node unlabelled and origin 9 labels
// it, Origin stays 5 and this gives 9.
std::uint64_t ListTree::LabelOrigin(std::uint32_t node) const { return state_->LabelOrigin(node); }

}  // namespace pathtree
