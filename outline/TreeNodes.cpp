#include "outline/TreeNodes.h"

#include "outline/Errors.h"

#include <algorithm>
#include <stdexcept>

std::string_view TTreeNode::Text() const {
  const auto* record = owner_ ? owner_->Find(id_) : nullptr;
  return record ? owner_->TextOf(*record) : std::string_view();
}

TTreeNode TTreeNode::Parent() const {
  const auto* record = owner_ ? owner_->Find(id_) : nullptr;
  return record ? owner_->Node(record->parent) : TTreeNode();
}

int TTreeNode::Level() const {
  const auto* record = owner_ ? owner_->Find(id_) : nullptr;
  return record ? static_cast<int>(record->level) : -1;
}

int TTreeNode::Count() const {
  const auto* record = owner_ ? owner_->Find(id_) : nullptr;
  return record ? static_cast<int>(record->childCount) : 0;
}

TTreeNode TTreeNode::Item(int index) const {
  const auto* record = owner_ ? owner_->Find(id_) : nullptr;
  if (!record || index < 0 || static_cast<std::uint32_t>(index) >= record->childCount) return {};
  return owner_->Node(owner_->ChildId(id_, static_cast<std::uint32_t>(index)));
}

int TTreeNode::Index() const {
  const auto* record = owner_ ? owner_->Find(id_) : nullptr;
  return record ? static_cast<int>(record->index) : -1;
}

TTreeNode TTreeNodes::AddChild(TTreeNode parent, std::string_view text) {
  if (parent && (parent.owner_ != this || !Find(parent.id_)))
    throw std::invalid_argument("AddChild: the parent is not a node of this tree");
  // A text's length is stored in 32 bits; a longer one is refused like any node beyond capacity.
  if (nodes_.size() >= maxNodes_ || text.size() > std::numeric_limits<std::uint32_t>::max())
    throw EOutOfResources("Unable to insert an item");
  // A change made while drawing is on gets a suspension of its own, so that a view only ever
  // sees changes between "suspended" and "resumed".
  DrawingSuspension change(*this);
  const std::uint32_t parentId = parent ? parent.id_ : kNone;
  std::uint32_t level = 0;
  std::uint32_t index = static_cast<std::uint32_t>(top_.size());
  if (parent) {
    level = nodes_[parentId].level + 1;
    index = nodes_[parentId].childCount;
  }
  const auto id = static_cast<std::uint32_t>(nodes_.size());
  const std::size_t textOffset = texts_.size();
  texts_.append(text);
  try {
    nodes_.push_back({textOffset, static_cast<std::uint32_t>(text.size()), parentId, level, index, 0, 0});
    if (!parent) top_.push_back(id);
  } catch (...) {
    // A node that could not be stored completely is not in the tree at all.
    if (nodes_.size() > id) nodes_.pop_back();
    texts_.resize(textOffset);
    throw;
  }
  if (parent) {
    ++nodes_[parentId].childCount;
    childrenIndexed_ = false;
  }
  return TTreeNode(this, id);
}

void TTreeNodes::Clear() {
  DrawingSuspension change(*this);  // as in AddChild
  // Swapping with empty containers gives the memory back, not only the size.
  std::vector<Record>().swap(nodes_);
  std::vector<std::uint32_t>().swap(top_);
  std::vector<std::uint32_t>().swap(children_);
  std::string().swap(texts_);
  childrenIndexed_ = true;
}

void TTreeNodes::SetText(TTreeNode node, std::string_view text) {
  if (node.owner_ != this || !Find(node.id_)) return;
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw EOutOfResources("Unable to insert an item");
  Record& record = nodes_[node.id_];
  if (text.size() <= record.textLength) {
    texts_.replace(record.textOffset, text.size(), text);
  } else {
    // A longer text goes to the end of the arena; the old bytes stay unused until the tree is emptied.
    record.textOffset = texts_.size();
    texts_.append(text);
  }
  record.textLength = static_cast<std::uint32_t>(text.size());
  for (TTreeNodesObserver* observer : observers_) observer->NodeTextChanged(node);
}

void TTreeNodes::Reserve(std::size_t nodes, std::size_t textBytes) {
  nodes_.reserve(std::min(nodes, maxNodes_));
  texts_.reserve(textBytes);
}

TTreeNode TTreeNodes::TopItem(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= top_.size()) return {};
  return TTreeNode(this, top_[static_cast<std::size_t>(index)]);
}

TTreeNode TTreeNodes::Node(std::uint32_t id) const {
  return id < nodes_.size() ? TTreeNode(this, id) : TTreeNode();
}

void TTreeNodes::BeginUpdate() {
  if (++updateCount_ == 1)
    for (TTreeNodesObserver* observer : observers_) observer->DrawingSuspended();
}

void TTreeNodes::EndUpdate() noexcept {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0)
    for (TTreeNodesObserver* observer : observers_) observer->DrawingResumed();
}

void TTreeNodes::MarkForRepaint() noexcept {
  for (TTreeNodesObserver* observer : observers_) observer->RepaintMarked();
}

void TTreeNodes::AddObserver(TTreeNodesObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void TTreeNodes::RemoveObserver(TTreeNodesObserver* observer) noexcept {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

std::size_t TTreeNodes::MemoryUsage() const noexcept {
  return nodes_.capacity() * sizeof(Record) + top_.capacity() * sizeof(std::uint32_t) +
         children_.capacity() * sizeof(std::uint32_t) + texts_.capacity();
}

std::uint32_t TTreeNodes::ChildId(std::uint32_t parent, std::uint32_t index) const {
  if (!childrenIndexed_) IndexChildren();
  return children_[nodes_[parent].childStart + index];
}

void TTreeNodes::IndexChildren() const {
  // Children are grouped by parent in node order: each parent's run starts where the runs of
  // the nodes before it end, and every child knows its place in its parent's run.
  std::vector<std::uint32_t> children(nodes_.size() - top_.size());
  std::uint32_t next = 0;
  for (const Record& record : nodes_) {
    record.childStart = next;
    next += record.childCount;
  }
  for (std::uint32_t id = 0; id < nodes_.size(); ++id) {
    const Record& record = nodes_[id];
    if (record.parent != kNone) children[nodes_[record.parent].childStart + record.index] = id;
  }
  children_.swap(children);
  childrenIndexed_ = true;
}

std::string_view TTreeNodes::TextOf(const Record& record) const {
  return std::string_view(texts_).substr(record.textOffset, record.textLength);
}
