#pragma once
// What assistive technology reads of a tree view, in the shape that screen readers read trees
// well and that Qt's own tree view gives: a tree whose children are its shown nodes, one after
// the other in the order they are drawn (a collapsed node's children are not shown), and which
// answers the questions of a table of one column: how many rows, which node stands in a row,
// the row and column of a node; it has no row or column headers (the view's header is hidden).
// While a node's text is edited in place, the editor follows the nodes as the tree's last child.
//
// A node is a tree item named by its text, with no children of its own, so a screen reader
// speaks and shows its own text. It says whether it can expand and whether it is expanded (a
// leaf is neither), and its description tells its level ("level 2", from 1 at the top): Qt
// 6.4's AT-SPI bridge carries no object attributes and no node relations, so the description is
// how the depth reaches a screen reader, and the levels of the rows in their order give each
// node's parent (the nearest row above it one level up). That bridge gives a tree item the role
// number of a table cell (its role name says "tree item"). Its actions "expand" and "collapse"
// do what its button does, "SetFocus" makes it the current node as a click does, and "edit"
// starts the edit of its text in place.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QPointer>

class QItemSelection;
class QTreeView;

class TreeViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
  // The interface of view, which must show a model.
  explicit TreeViewAccessible(QTreeView* view);
  ~TreeViewAccessible() override;  // Drops the items made for the view's nodes.

  // The shown node in row index, or the editor after the last row while an edit is open.
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;  // The shown nodes, and the open editor.
  // The row of a shown node's item, the editor's place after the rows, or -1 for anything else.
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;  // The node at a screen point.
  // The current node's item while the view has the focus; the editor while it has the focus.
  QAccessibleInterface* focusChild() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;  // Offers the table.

  // The table of one column, one row per shown node.
  QAccessibleInterface* cellAt(int row, int column) const override;
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QString columnDescription(int /*column*/) const override { return {}; }
  QString rowDescription(int /*row*/) const override { return {}; }
  int columnCount() const override { return 1; }
  int rowCount() const override;
  int selectedCellCount() const override;
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override;
  bool isColumnSelected(int /*column*/) const override { return false; }
  bool isRowSelected(int row) const override;
  bool selectRow(int row) override;  // Makes the node in row current and selected, as a click does.
  bool selectColumn(int /*column*/) override { return false; }
  bool unselectRow(int row) override;
  bool unselectColumn(int /*column*/) override { return false; }
  // The rows follow the view's model and its expansion themselves.
  void modelChange(QAccessibleTableModelChangeEvent* /*event*/) override {}

  // The item of the node at index, made on first use and kept until the view's nodes are
  // replaced, so that assistive technology sees the same object for the same node; null for
  // the root index.
  QAccessibleInterface* ItemFor(const QModelIndex& index) const;
  // The row in which the node at index is shown, or -1 when it is not shown.
  int RowOf(const QModelIndex& index) const;
  // The node shown in a row; invalid for a row that does not exist.
  QModelIndex NodeInRow(int row) const;

  // The interface of view when it is one of these, else null (accessibility off).
  static TreeViewAccessible* Of(QTreeView* view);

private:
  QTreeView* View() const;
  QAccessibleInterface* Editor() const;
  void ForgetItems() const;
  void ForgetRows() const;
  const QList<QPersistentModelIndex>& Rows() const;

  mutable QHash<QPersistentModelIndex, QAccessible::Id> items_;
  // The shown nodes in order, and each one's row; made when asked for after an expansion, a
  // collapse or a change of the model's rows.
  mutable QList<QPersistentModelIndex> rows_;
  mutable QHash<QPersistentModelIndex, int> rowOf_;
  mutable bool rowsKnown_ = false;
  QList<QMetaObject::Connection> connections_;
};

// One shown node of a tree view, as TreeViewAccessible gives it out.
class TreeNodeAccessible : public QAccessibleInterface,
                           public QAccessibleActionInterface,
                           public QAccessibleTableCellInterface {
public:
  // Stands for the node at index of view.
  TreeNodeAccessible(QTreeView* view, const QModelIndex& index);

  bool isValid() const override;  // Whether the view and the node still exist.
  QObject* object() const override { return nullptr; }  // A node is no Qt object.
  QWindow* window() const override;  // The window that shows the view.

  QAccessibleInterface* parent() const override;  // The tree.
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int childCount() const override { return 0; }  // A node's children are rows of the tree.
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

  // Name: the node's text; Description: its level, from 1 for a top-level node.
  QString text(QAccessible::Text t) const override;
  // A new name is an edit in place of the node's text.
  void setText(QAccessible::Text t, const QString& text) override;
  QRect rect() const override;  // Where the node's text stands, in screen coordinates.
  QAccessible::Role role() const override { return QAccessible::TreeItem; }  // Always a tree item.
  // Focusable and selectable; selected, focused, expandable, expanded or collapsed as the node
  // is; off screen when scrolled out of sight.
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;  // Offers the actions and the cell.

  // "expand" for a collapsed node with children, "collapse" for an expanded one, "SetFocus"
  // and "edit" for every node.
  QStringList actionNames() const override;
  // Performs one of the names that actionNames gives; any other name does nothing.
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;  // The key that does the same.

  // Its place in the tree's table: its row among the shown nodes, the one column.
  int columnExtent() const override { return 1; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowExtent() const override { return 1; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int rowIndex() const override;
  bool isSelected() const override;
  QAccessibleInterface* table() const override;  // The tree.

  QModelIndex Index() const { return index_; }  // The node it stands for.
  QTreeView* View() const { return view_; }     // The view that shows it.

private:
  bool Expandable() const;

  QPointer<QTreeView> view_;
  QPersistentModelIndex index_;
};

// Tells assistive technology of a new current node (the focus, while the view has it) and of
// a changed selection, by the nodes' own items: Qt's tree view tells of them by row numbers of
// its own table interface, which count a header and do not fit the items above.
void NotifyCurrentNode(QTreeView* view, const QModelIndex& current) noexcept;
void NotifySelection(QTreeView* view, const QItemSelection& selected, const QItemSelection& deselected) noexcept;
// Tells assistive technology that the node at index was expanded or collapsed.
void NotifyExpansion(QTreeView* view, const QModelIndex& index) noexcept;
