#pragma once
// The tree's node collection: nodes with a text, a parent and ordered children, stored flat so
// that a million nodes cost a few dozen bytes each besides their text, and so that no operation
// recurses, however deep the tree. Whoever shows the tree watches it through TTreeNodesObserver.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

class TTreeNodes;

// A handle to one node of a TTreeNodes. A default-made handle is "no node" (the parent of a
// top-level node). A handle is valid until its tree is emptied.
class TTreeNode {
public:
  TTreeNode() = default;

  explicit operator bool() const noexcept { return owner_ != nullptr; }  // False for "no node".
  bool operator==(const TTreeNode&) const = default;

  std::string_view Text() const;  // The node's text, possibly empty.
  TTreeNode Parent() const;       // The parent, or no node at the top level.
  int Level() const;              // The number of ancestors: 0 at the top level.
  int Count() const;              // The number of children.
  TTreeNode Item(int index) const;  // The child at index (from 0), or no node when out of range.
  int Index() const;              // The position among its siblings (or top-level nodes), from 0.
  std::uint32_t Id() const noexcept { return id_; }  // Dense number of the node in its tree.

private:
  friend class TTreeNodes;
  TTreeNode(const TTreeNodes* owner, std::uint32_t id) : owner_(owner), id_(id) {}

  const TTreeNodes* owner_ = nullptr;
  std::uint32_t id_ = 0;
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

  TTreeNodes() = default;
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  // Appends a node with text as the last child of parent, or as the last top-level node when
  // parent is no node, and gives it back. Raises EOutOfResources "Unable to insert an item",
  // adding nothing, when the tree already holds its maximum number of nodes.
  TTreeNode AddChild(TTreeNode parent, std::string_view text);
  // Removes every node, with the view's selection and expansion.
  void Clear();
  // Replaces a node's text (an edit in place); the node keeps its place.
  void SetText(TTreeNode node, std::string_view text);
  // Makes room for a number of nodes and text bytes ahead of adding them.
  void Reserve(std::size_t nodes, std::size_t textBytes);

  std::size_t Count() const noexcept { return nodes_.size(); }  // All nodes, at every level.
  int TopCount() const noexcept { return static_cast<int>(top_.size()); }  // Top-level nodes.
  TTreeNode TopItem(int index) const;  // The top-level node at index, or no node.
  TTreeNode Node(std::uint32_t id) const;  // The node with a dense number, or no node.

  // Raises the drawing-suspension count; going from 0 to 1 stops the view's drawing.
  void BeginUpdate();
  // Lowers the count; coming back to 0 makes the view redraw completely at once.
  void EndUpdate() noexcept;
  int UpdateCount() const noexcept { return updateCount_; }  // The drawing-suspension count.
  // Marks the whole view for repainting.
  void MarkForRepaint() noexcept;

  // The most nodes this tree accepts; lowering it does not remove nodes.
  void SetMaxNodes(std::size_t maxNodes) noexcept { maxNodes_ = maxNodes; }
  std::size_t MaxNodes() const noexcept { return maxNodes_; }

  // Observers are told of changes until removed; the tree does not own them.
  void AddObserver(TTreeNodesObserver* observer);
  void RemoveObserver(TTreeNodesObserver* observer) noexcept;

  // Heap bytes held for the nodes and their texts, for measuring.
  std::size_t MemoryUsage() const noexcept;

private:
  friend class TTreeNode;
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  struct Record {
    std::uint64_t textOffset;  // Where the text starts in texts_.
    std::uint32_t textLength;
    std::uint32_t parent;      // kNone at the top level.
    std::uint32_t level;
    std::uint32_t index;       // Position among its siblings.
    std::uint32_t childCount;
    mutable std::uint32_t childStart;  // Where its children start in children_, once indexed.
  };

  const Record* Find(std::uint32_t id) const noexcept { return id < nodes_.size() ? &nodes_[id] : nullptr; }
  std::uint32_t ChildId(std::uint32_t parent, std::uint32_t index) const;
  void IndexChildren() const;
  std::string_view TextOf(const Record& record) const;

  std::vector<Record> nodes_;
  std::vector<std::uint32_t> top_;
  std::string texts_;
  // Children of every node, grouped by parent; built on first use after nodes were added, since
  // a load adds children of many parents in turn and only a view asks for the n-th child.
  mutable std::vector<std::uint32_t> children_;
  mutable bool childrenIndexed_ = true;
  int updateCount_ = 0;
  std::size_t maxNodes_ = kDefaultMaxNodes;
  std::vector<TTreeNodesObserver*> observers_;
};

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
