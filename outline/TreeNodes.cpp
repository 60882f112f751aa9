#include <pathtree/TreeNodes.h>

#include <pathtree/Errors.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace pathtree {

using detail::TextStore;

std::string_view TTreeNode::Text() const {
  const auto* record = owner_ ? owner_->Find(*this) : nullptr;
  return record ? std::string_view(record->text, record->textLength) : std::string_view();
}

TTreeNode TTreeNode::Parent() const {
  const auto* record = owner_ ? owner_->Find(*this) : nullptr;
  return record ? owner_->Node(record->parent) : TTreeNode();
}

int TTreeNode::Level() const {
  const auto* record = owner_ ? owner_->Find(*this) : nullptr;
  return record ? static_cast<int>(record->level) : -1;
}

int TTreeNode::Count() const {
  const auto* record = owner_ ? owner_->Find(*this) : nullptr;
  return record ? static_cast<int>(record->childCount) : 0;
}

TTreeNode TTreeNode::Item(int index) const {
  const auto* record = owner_ ? owner_->Find(*this) : nullptr;
  if (!record || index < 0 || static_cast<std::uint32_t>(index) >= record->childCount) return {};
  return owner_->Handle(owner_->ChildId(id_, static_cast<std::uint32_t>(index)));
}

int TTreeNode::Index() const {
  const auto* record = owner_ ? owner_->Find(*this) : nullptr;
  return record ? static_cast<int>(record->index) : -1;
}

TTreeNode TTreeNodes::AddChild(TTreeNode parent, std::string_view text) {
  if (parent.owner_ && !Names(parent)) throw std::invalid_argument("AddChild: the parent is not a node of this tree");
  if (nodes_.Size() >= maxNodes_ || MemoryUsage() >= maxMemory_ || text.size() > kMaxTextBytes)
    throw EOutOfResources("Unable to insert an item");
  // A change made while drawing is on gets a suspension of its own, so that a view only ever
  // sees changes between "suspended" and "resumed".
  DrawingSuspension change(*this);
  const std::uint32_t parentId = parent ? parent.id_ : kNone;
  const auto id = static_cast<std::uint32_t>(nodes_.Size());
  // Every step that can fail comes before the first change: the slot in the top-level list or
  // in the children index, then the text, then the record.
  if (parent)
    children_.PushBack(0);
  else
    top_.PushBack(id);
  try {
    char* stored = texts_.Store(text);
    const Record record{stored, static_cast<std::uint32_t>(text.size()), parentId,
                        parent ? nodes_[parentId].level + 1 : 0,
                        parent ? nodes_[parentId].childCount : static_cast<std::uint32_t>(top_.Size() - 1), 0, 0};
    nodes_.PushBack(record);
  } catch (...) {
    // A node that could not be stored completely is not in the tree at all; its text bytes, if
    // stored, count as unused.
    if (parent)
      children_.PopBack();
    else
      top_.PopBack();
    throw;
  }
  liveTextBytes_ += text.size();
  if (parent) {
    ++nodes_[parentId].childCount;
    IndexNewChild(parentId, id);
  }
  return Handle(id);
}

void TTreeNodes::Clear() {
  DrawingSuspension change(*this);  // as in AddChild
  nodes_.Clear();
  top_.Clear();
  children_.Clear();
  texts_.Clear();
  liveTextBytes_ = 0;
  childrenIndexed_ = true;
  lastParent_ = kNone;
  ++generation_;
}

void TTreeNodes::SetText(TTreeNode node, std::string_view text) {
  if (!Names(node)) throw std::invalid_argument("SetText: the node is not a node of this tree");
  if (text.size() > kMaxTextBytes) throw EOutOfResources("Unable to change the item's text");
  Record& record = nodes_[node.id_];
  if (text.size() <= record.textLength) {
    // The text may be a piece of the node's own text, so the bytes may overlap.
    if (!text.empty()) std::memmove(record.text, text.data(), text.size());
  } else {
    record.text = texts_.Store(text);
  }
  liveTextBytes_ = liveTextBytes_ - record.textLength + text.size();
  record.textLength = static_cast<std::uint32_t>(text.size());
  if (texts_.UsedBytes() - liveTextBytes_ > liveTextBytes_) PackTexts();
  for (TTreeNodesObserver* observer : observers_) observer->NodeTextChanged(node);
}

TTreeNode TTreeNodes::TopItem(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= top_.Size()) return {};
  return Handle(top_[static_cast<std::size_t>(index)]);
}

TTreeNode TTreeNodes::Node(std::uint32_t id) const { return id < nodes_.Size() ? Handle(id) : TTreeNode(); }

void TTreeNodes::BeginUpdate() {
  if (++updateCount_ == 1)
    for (TTreeNodesObserver* observer : observers_) observer->DrawingSuspended();
}

void TTreeNodes::EndUpdate() noexcept {
  if (updateCount_ == 0) return;
  if (--updateCount_ != 0) return;
  // Before the view is told: it reads children at once, and reads must not write.
  if (!childrenIndexed_) IndexChildren();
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
  return nodes_.MemoryUsage() + top_.MemoryUsage() + children_.MemoryUsage() + texts_.MemoryUsage();
}

std::uint32_t TTreeNodes::ChildId(std::uint32_t parent, std::uint32_t index) const noexcept {
  if (childrenIndexed_) return children_[nodes_[parent].childStart + index];
  // Only while drawing is suspended after a change: a plain search, which writes nothing.
  // Children come after their parent in node order.
  for (std::size_t id = parent + 1; id < nodes_.Size(); ++id)
    if (nodes_[id].parent == parent && nodes_[id].index == index) return static_cast<std::uint32_t>(id);
  return kNone;  // not reached: the child exists
}

void TTreeNodes::IndexNewChild(std::uint32_t parent, std::uint32_t child) noexcept {
  if (!childrenIndexed_) return;
  Record& record = nodes_[parent];
  const std::size_t last = children_.Size() - 1;  // the new child's slot, at the end for now
  if (lastParent_ == kNone || parent >= lastParent_) {
    // The parent's run is the last one, or starts now after all others: the child goes last.
    if (record.childCount == 1) record.childStart = static_cast<std::uint32_t>(last);
    children_[last] = child;
    lastParent_ = parent;
    return;
  }
  if (updateCount_ > 1) {
    // Many changes are coming (a load, say): one full build when drawing resumes is cheaper.
    childrenIndexed_ = false;
    return;
  }
  // Drawing is on: the child goes where its parent's run ends, and the runs of the nodes after
  // the parent move one slot on. That costs what lies after the parent, often little.
  std::size_t at = record.childStart + record.childCount - 1;
  if (record.childCount == 1) {
    at = last;
    for (std::size_t id = parent + 1; id < nodes_.Size(); ++id)
      if (nodes_[id].childCount > 0 && id != child) {
        at = nodes_[id].childStart;
        break;
      }
    record.childStart = static_cast<std::uint32_t>(at);
  }
  for (std::size_t slot = last; slot > at; --slot) children_[slot] = children_[slot - 1];
  children_[at] = child;
  for (std::size_t id = parent + 1; id < nodes_.Size(); ++id)
    if (nodes_[id].childCount > 0) ++nodes_[id].childStart;
}

void TTreeNodes::IndexChildren() noexcept {
  // Children are grouped by parent in node order: each parent's run starts where the runs of
  // the nodes before it end, and every child knows its place in its parent's run. The slots
  // exist already, one per child, so nothing is allocated here. Both passes go block by block.
  std::uint32_t next = 0;
  lastParent_ = kNone;
  for (std::size_t id = 0; id < nodes_.Size();) {
    Record* record = &nodes_[id];
    const std::size_t end = std::min(nodes_.Size(), id + nodes_.ContiguousFrom(id));
    for (; id < end; ++id, ++record) {
      record->childStart = next;
      next += record->childCount;
      if (record->childCount > 0) lastParent_ = static_cast<std::uint32_t>(id);
    }
  }
  for (std::size_t id = 0; id < nodes_.Size();) {
    const Record* record = &nodes_[id];
    const std::size_t end = std::min(nodes_.Size(), id + nodes_.ContiguousFrom(id));
    for (; id < end; ++id, ++record)
      if (record->parent != kNone) children_[nodes_[record->parent].childStart + record->index] = static_cast<std::uint32_t>(id);
  }
  childrenIndexed_ = true;
}

void TTreeNodes::PackTexts() noexcept {
  // Copies every text that a node holds into a fresh store, then moves the nodes over. If memory
  // runs out on the way, nothing changes: the texts stay where they are, correct, only larger.
  try {
    std::vector<char*> places(nodes_.Size());
    TextStore packed;
    for (std::size_t id = 0; id < nodes_.Size(); ++id)
      places[id] = packed.Store(std::string_view(nodes_[id].text, nodes_[id].textLength));
    for (std::size_t id = 0; id < nodes_.Size(); ++id) nodes_[id].text = places[id];
    texts_.Swap(packed);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace pathtree
