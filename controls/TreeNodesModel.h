#pragma once
// A Qt item model that shows a TTreeNodes as it stands, without copying its nodes: an index
// carries its node's number, and the model follows the tree through TTreeNodesObserver. One
// suspension of the tree's drawing is one model reset, so a view repaints once per load.

#include <pathtree/TreeNodes.h>

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QVariant>

#include <cstdint>

class TreeNodesModel : public QAbstractItemModel, private pathtree::TTreeNodesObserver {
  Q_OBJECT

public:
  // Shows nodes, which must outlive the model.
  explicit TreeNodesModel(pathtree::TTreeNodes& nodes, QObject* parent = nullptr);
  ~TreeNodesModel() override;

  // The index of the node at row under parent (a top-level node under the root); one column.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  // The index of the node's parent; the root index for a top-level node.
  QModelIndex parent(const QModelIndex& child) const override;
  // The number of children of the node, or of top-level nodes under the root.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // One column: the node's text.
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // The node's text, decoded from the locale's encoding, for display and editing.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // An edit in place: the node takes the text, encoded in the locale's encoding.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // Every node is enabled, selectable and editable.
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The node that an index of this model stands for; no node for any other index.
  pathtree::TTreeNode NodeAt(const QModelIndex& index) const;
  // The index that stands for a node of the tree; the root index for no node.
  QModelIndex IndexOf(pathtree::TTreeNode node) const;

  // An index's internal id for a node number: views hash persistent indexes by it, and
  // consecutive numbers collide so often that closing a view over a million expanded nodes took
  // 12 s; multiplying by an odd constant spreads them (about 1 s) and stays reversible. Node
  // number n gives (n + 1) times the constant, never 0.
  static quintptr InternalIdOf(std::uint32_t nodeId) noexcept;
  // The node number back from an internal id made by InternalIdOf.
  static std::uint32_t NodeIdOf(quintptr internalId) noexcept;

private:
  void DrawingSuspended() noexcept override;
  void DrawingResumed() noexcept override;
  void NodeTextChanged(pathtree::TTreeNode node) noexcept override;

  pathtree::TTreeNodes& nodes_;
};
