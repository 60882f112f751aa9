#pragma once
// The tree's node collection: nodes with a text, a parent and ordered children, stored flat in
// blocks that never move, so that a million nodes cost about 37 bytes each besides their text,
// adding never copies what is stored, and no operation recurses, however deep the tree. Whoever
// shows the tree watches it through TTreeNodesObserver.
//
// Handles and misuse, one rule for every call:
// - A handle names a node of one tree until that tree is emptied; after Clear() (and so after a
//   new load) an old handle is "no node", as is a default-made one.
// - Reads through a handle that names no node give what "no node" gives: false, an empty text,
//   no parent, level -1, no children, index -1.
// - Writes that name a node (the parent of AddChild, the node of SetText) raise
//   std::invalid_argument when the handle names no node of this tree; AddChild takes "no node"
//   as the parent of a top-level node.
// - What the tree cannot hold raises EOutOfResources: "Unable to insert an item" for a node
//   beyond MaxNodes() or MaxMemory() or with a text over kMaxTextBytes, and "Unable to change
//   the item's text" for such a text given to SetText. Nothing is changed then.
//
// Threads: the calls that only read may run on several threads at once while nothing changes
// the tree; the children index they use is built when drawing resumes, never by a read.

#include <pathtree/detail/BlockArray.h>
#include <pathtree/MemoryBudget.h>
#include <pathtree/detail/TextStore.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace pathtree {

class TTreeNodes;

// A handle to one node of a TTreeNodes. A default-made handle is "no node" (the parent of a
// top-level node); a handle must not outlive its tree.
class TTreeNode {
public:
  TTreeNode() = default;

  explicit operator bool() const noexcept;  // False for "no node", an old handle included.
  // Two handles are equal when they name the same node, or when both name none.
  bool operator==(const TTreeNode& other) const noexcept;

  std::string_view Text() const;  // The node's text, possibly empty.
  TTreeNode Parent() const;       // The parent, or no node at the top level.
  int Level() const;              // The number of ancestors: 0 at the top level.
  int Count() const;              // The number of children.
  TTreeNode Item(int index) const;  // The child at index (from 0), or no node when out of range.
  int Index() const;              // The position among its siblings (or top-level nodes), from 0.
  std::uint32_t Id() const noexcept { return id_; }  // Dense number of the node in its tree.

private:
  friend class TTreeNodes;
  TTreeNode(const TTreeNodes* owner, std::uint32_t id, std::uint32_t generation)
      : owner_(owner), id_(id), generation_(generation) {}

  const TTreeNodes* owner_ = nullptr;
  std::uint32_t id_ = 0;
  std::uint32_t generation_ = 0;  // the owner's count of Clear() calls when the handle was made
};

// Told what happens to a tree, so that a view can follow it. The calls must not throw.
class TTreeNodesObserver {
public:
  virtual ~TTreeNodesObserver() = default;
  // Drawing has been suspended (the count went from 0 to 1): nodes may change from now on.
  virtual void DrawingSuspended() noexcept {}
  // Drawing has resumed (the count came back to 0): repaint completely, now.
  virtual void DrawingResumed() noexcept {}
  // The whole view has been marked for repainting.
  virtual void RepaintMarked() noexcept {}
  // A node's text has changed; the structure has not.
  virtual void NodeTextChanged(TTreeNode /*node*/) noexcept {}
};

// The nodes of one tree, in the order in which they were added.
class TTreeNodes {
public:
  // What a tree view can show: rows are addressed by int.
  static constexpr std::size_t kDefaultMaxNodes = static_cast<std::size_t>(std::numeric_limits<int>::max());
  // The most nodes that 32-bit node numbers can name, one number being kept for "no parent".
  static constexpr std::size_t kMaxNodeIds = std::numeric_limits<std::uint32_t>::max();
  // The longest text of one node.
  static constexpr std::size_t kMaxTextBytes = std::numeric_limits<std::uint32_t>::max();

  TTreeNodes() = default;
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  // Appends a node with text as the last child of parent, or as the last top-level node when
  // parent is no node, and gives it back. Raises EOutOfResources "Unable to insert an item",
  // adding nothing, when the tree cannot hold it (see the rule above). With drawing on, a child
  // of a node older than the newest node with children shifts the index of the nodes after its
  // parent, a pass over that part of the tree: suspend drawing around many such additions.
  TTreeNode AddChild(TTreeNode parent, std::string_view text);
  // Removes every node, with the view's selection and expansion; every handle becomes no node.
  void Clear();
  // Replaces a node's text (an edit in place); the node keeps its place. A text that fits the
  // old one's bytes takes them; a longer one goes to fresh bytes, and the texts are packed anew
  // once the bytes left unused outnumber those in use.
  void SetText(TTreeNode node, std::string_view text);

  std::size_t Count() const noexcept { return nodes_.Size(); }  // All nodes, at every level.
  int TopCount() const noexcept { return static_cast<int>(top_.Size()); }  // Top-level nodes.
  TTreeNode TopItem(int index) const;  // The top-level node at index, or no node.
  TTreeNode Node(std::uint32_t id) const;  // The node with a dense number, or no node.

  // Raises the drawing-suspension count; going from 0 to 1 stops the view's drawing.
  void BeginUpdate();
  // Lowers the count; coming back to 0 brings the children index up to date and makes the
  // view redraw completely at once.
  void EndUpdate() noexcept;
  int UpdateCount() const noexcept { return updateCount_; }  // The drawing-suspension count.
  // Marks the whole view for repainting.
  void MarkForRepaint() noexcept;

  // The most nodes this tree accepts, at most kMaxNodeIds; lowering it does not remove nodes.
  void SetMaxNodes(std::size_t maxNodes) noexcept { maxNodes_ = maxNodes < kMaxNodeIds ? maxNodes : kMaxNodeIds; }
  std::size_t MaxNodes() const noexcept { return maxNodes_; }
  // The most heap memory the nodes may hold; a node is refused once MemoryUsage() has reached
  // it, so the tree passes it by one block at most. Lowering it does not remove nodes.
  void SetMaxMemory(std::size_t bytes) noexcept { maxMemory_ = bytes; }
  std::size_t MaxMemory() const noexcept { return maxMemory_; }

  // Observers are told of changes until removed; the tree does not own them.
  void AddObserver(TTreeNodesObserver* observer);
  void RemoveObserver(TTreeNodesObserver* observer) noexcept;

  // Heap bytes held for the nodes and their texts, for measuring.
  std::size_t MemoryUsage() const noexcept;

private:
  friend class TTreeNode;
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  struct Record {
    char* text;                // In texts_; nullptr for an empty text.
    std::uint32_t textLength;
    std::uint32_t parent;      // kNone at the top level.
    std::uint32_t level;
    std::uint32_t index;       // Position among its siblings.
    std::uint32_t childCount;
    std::uint32_t childStart;  // Where its children start in children_, once indexed.
  };

  bool Names(const TTreeNode& node) const noexcept {
    return node.owner_ == this && node.generation_ == generation_ && node.id_ < nodes_.Size();
  }
  const Record* Find(const TTreeNode& node) const noexcept { return Names(node) ? &nodes_[node.id_] : nullptr; }
  TTreeNode Handle(std::uint32_t id) const noexcept { return TTreeNode(this, id, generation_); }
  std::uint32_t ChildId(std::uint32_t parent, std::uint32_t index) const noexcept;
  void IndexNewChild(std::uint32_t parent, std::uint32_t child) noexcept;
  void IndexChildren() noexcept;
  void PackTexts() noexcept;

  detail::BlockArray<Record> nodes_;
  detail::BlockArray<std::uint32_t> top_;
  // Children of every node, grouped by parent in node order, one slot per node below the top
  // level; brought up to date when drawing resumes, since a load adds children of many parents
  // in turn and only a view asks for the n-th child.
  detail::BlockArray<std::uint32_t> children_;
  bool childrenIndexed_ = true;
  std::uint32_t lastParent_ = kNone;  // the highest node number with children, while indexed
  detail::TextStore texts_;
  std::size_t liveTextBytes_ = 0;  // bytes of the texts that nodes hold now
  std::uint32_t generation_ = 0;
  int updateCount_ = 0;
  std::size_t maxNodes_ = kDefaultMaxNodes;
  std::size_t maxMemory_ = kConversionMemoryBudget;
  std::vector<TTreeNodesObserver*> observers_;
};

inline TTreeNode::operator bool() const noexcept { return owner_ && owner_->Names(*this); }

inline bool TTreeNode::operator==(const TTreeNode& other) const noexcept {
  const bool named = static_cast<bool>(*this);
  if (named != static_cast<bool>(other)) return false;
  return !named || (owner_ == other.owner_ && id_ == other.id_);
}

// Keeps a tree's drawing suspended for as long as it lives, so that no way out of a change, an
// exception included, can leave the view frozen.
class DrawingSuspension {
public:
  explicit DrawingSuspension(TTreeNodes& tree) : tree_(tree) { tree_.BeginUpdate(); }
  ~DrawingSuspension() { tree_.EndUpdate(); }
  DrawingSuspension(const DrawingSuspension&) = delete;
  DrawingSuspension& operator=(const DrawingSuspension&) = delete;

private:
  TTreeNodes& tree_;
};

}  // namespace pathtree
