#pragma once
// The tree view of the stand-in class library: a QTreeView over the tree's own nodes, with
// lines and expand buttons, editing in place and, with AutoExpand, single-expand mode. Assistive
// technology reads it node by node (TreeViewAccessible).

#include <pathtree/TreeNodes.h>

#include <QPersistentModelIndex>
#include <QTreeView>

#include <memory>

class BranchLinesStyle;
class TreeNodesModel;

class TTreeView : public QTreeView, private pathtree::TTreeNodesObserver {
  Q_OBJECT
  Q_PROPERTY(bool AutoExpand READ AutoExpand WRITE setAutoExpand)

public:
  // An empty tree view with lines, expand buttons and editing in place.
  explicit TTreeView(QWidget* parent = nullptr);
  ~TTreeView() override;

  // The nodes shown; they belong to the view.
  pathtree::TTreeNodes& Items() { return items_; }
  const pathtree::TTreeNodes& Items() const { return items_; }
  // The item model over Items().
  TreeNodesModel& Model() const { return *model_; }

  // Single-expand mode: the node that the user makes current or selects expands, and the
  // branch that lost the current node collapses. The node that the focus alone puts the
  // cursor on, when it enters a tree without a current node, stays as it is.
  bool AutoExpand() const { return autoExpand_; }
  void setAutoExpand(bool autoExpand) { autoExpand_ = autoExpand; }  // Switches the mode.

protected:
  // Notes the node that the focus alone made current, which single-expand leaves closed, and
  // tells assistive technology of the current node once the view has the focus.
  void focusInEvent(QFocusEvent* event) override;
  // Tells assistive technology of the new current node by its own item.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Tells assistive technology of the selected and deselected nodes by their own items.
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
  void RepaintMarked() noexcept override;
  void SingleExpand() noexcept;

  pathtree::TTreeNodes items_;
  std::unique_ptr<TreeNodesModel> model_;
  std::unique_ptr<BranchLinesStyle> style_;
  bool autoExpand_ = false;
  // The node that single-expand mode last expanded; a reset of the model clears it.
  QPersistentModelIndex expanded_;
  // The node that the focus made current, which single-expand leaves alone until it is chosen.
  QPersistentModelIndex placedByFocus_;
};
