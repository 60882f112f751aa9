#pragma once
// What assistive technology reads of a tree view: a tree whose children are its top-level
// nodes, and for every shown node a tree item whose children are its shown children, so that a
// node's parent is its parent node and its depth is the number of items above it. The hidden
// header and the scroll bars are left out.
//
// An item says whether it can expand and whether it is expanded (a leaf is neither), offers
// the actions "expand" and "collapse", which do what its button does, and "SetFocus", which
// makes it the current node as a click does. Its description tells its level ("level 2"): Qt
// 6.4's AT-SPI bridge sends no object attributes and knows no node relations, so the
// description is what a screen reader can speak of the depth. That bridge also gives a tree
// item the role number of a table cell (its role name says "tree item"), and it sends the
// signal for changed children with a wrong signature, so none is sent: tree items are
// transient to AT-SPI, which reads them afresh each time.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QPointer>

class QItemSelection;
class QTreeView;

class TreeViewAccessible : public QAccessibleWidget {
public:
  // The interface of view, which must show a model.
  explicit TreeViewAccessible(QTreeView* view);
  ~TreeViewAccessible() override;  // Drops the items made for the view's nodes.

  // The top-level node at index; the children are the top-level nodes.
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;  // The number of top-level nodes.
  // The row of a top-level node's item, or -1 for anything else.
  int indexOfChild(const QAccessibleInterface* child) const override;
  // The item of the top-level node whose branch holds the node at a screen point.
  QAccessibleInterface* childAt(int x, int y) const override;
  // The current node's item while the view has the focus.
  QAccessibleInterface* focusChild() const override;

  // The item of the node at index, made on first use and kept until the view's nodes are
  // replaced, so that assistive technology sees the same object for the same node; null for
  // the root index.
  QAccessibleInterface* ItemFor(const QModelIndex& index) const;

  // The interface of view when it is one of these, else null (accessibility off).
  static TreeViewAccessible* Of(QTreeView* view);

private:
  QTreeView* View() const;
  void ForgetItems() const;
  void NodeExpansionChanged(const QModelIndex& index);

  mutable QHash<QPersistentModelIndex, QAccessible::Id> items_;
  QList<QMetaObject::Connection> connections_;
};

// One shown node of a tree view, as TreeViewAccessible gives it out.
class TreeNodeAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  // Stands for the node at index of view.
  TreeNodeAccessible(QTreeView* view, const QModelIndex& index);

  bool isValid() const override;  // Whether the view and the node still exist.
  QObject* object() const override { return nullptr; }  // A node is no Qt object.
  QWindow* window() const override;  // The window that shows the view.

  // The parent node's item, or the tree's interface for a top-level node.
  QAccessibleInterface* parent() const override;
  // The item of the child at index while the node is expanded; a collapsed node shows none.
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;  // Its shown children: all when expanded, else none.
  // The row of a child node's item, or -1 for anything else.
  int indexOfChild(const QAccessibleInterface* child) const override;
  // The item of the shown child whose branch holds the node at a screen point.
  QAccessibleInterface* childAt(int x, int y) const override;

  // Name: the node's text; Description: its level, from 1 for a top-level node.
  QString text(QAccessible::Text t) const override;
  // A new name is an edit in place of the node's text.
  void setText(QAccessible::Text t, const QString& text) override;
  QRect rect() const override;  // Where the node's text stands, in screen coordinates.
  QAccessible::Role role() const override { return QAccessible::TreeItem; }  // Always a tree item.
  // Focusable and selectable; selected, focused, expandable, expanded or collapsed as the node
  // is; off screen when scrolled out of sight.
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;  // Offers the actions.

  // "expand" for a collapsed node with children, "collapse" for an expanded one, and
  // "SetFocus" for every node.
  QStringList actionNames() const override;
  // Performs one of the names that actionNames gives; any other name does nothing.
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;  // The key that does the same.

  QModelIndex Index() const { return index_; }  // The node it stands for.
  QTreeView* View() const { return view_; }     // The view that shows it.

private:
  bool Expandable() const;

  QPointer<QTreeView> view_;
  QPersistentModelIndex index_;
};

// Tells assistive technology of a new current node (the focus, while the view has it) and of
// a changed selection, by the nodes' own items: Qt's tree view tells of them by row numbers of
// its own table interface, which do not fit the items above.
void NotifyCurrentNode(QTreeView* view, const QModelIndex& current) noexcept;
void NotifySelection(QTreeView* view, const QItemSelection& selected, const QItemSelection& deselected) noexcept;
