/*
 * Presents a QTreeView to assistive technology as a table of one column with a row for each shown
 * node, and the open text editor, if any, as one more child at the end. Row numbers come from a
 * walk over the expanded nodes, cached until a node opens or closes, the model resets, or rows
 * come or go. A query turns a row into a model index and that into an accessible item, made on
 * first request and kept by its id in Qt's registry; items ask the tree back for their row. The
 * Notify functions send the view's focus, selection and expansion changes.
 */
#include "controls/TreeViewAccessible.h"

#include "controls/AtSpiEvents.h"
#include "controls/Application.h"
#include "controls/NodeEditorDelegate.h"

#include <QAbstractItemModel>
#include <QItemSelection>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// actionNames gives these names out, and doAction and keyBindingsForAction compare against them,
// so all three must use the same constants.
const QString kExpand = QStringLiteral("expand");
const QString kCollapse = QStringLiteral("collapse");
const QString kEdit = QStringLiteral("edit");

// Qt's bridge calls in from its own D-Bus dispatch: an exception stops here, reaches the error
// box once the message loop runs again, and the bridge gets the fallback.
template <class Result, class Body>
Result AtBoundary(const QTreeView* view, Result fallback, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    // This function is noexcept, so an exception that left the handler as well would end the
    // process.
    Application->HandleExceptionLater(const_cast<QTreeView*>(view));
    return fallback;
  }
}

// The node under a screen point, if the view shows one there.
QModelIndex NodeAt(const QTreeView* view, int x, int y) {
  // indexAt expects viewport coordinates, hence the mapping. Where no node lies it gives an
  // invalid index, which ItemFor turns into null.
  return view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
}

// The level of the node at index in view, from 1 for a top-level node.
int LevelOf(const QTreeView* view, const QModelIndex& index) {
  int level = 0;
  // The count stops at the view's own root, so a view rooted deeper in its model still starts at
  // 1. The child of a top-level node takes two steps and gives 2; an invalid index gives 0.
  for (QModelIndex node = index; node.isValid() && node != view->rootIndex(); node = node.parent()) ++level;
  return level;
}

}  // namespace

// --- The tree -------------------------------------------------------------------------------

TreeViewAccessible::TreeViewAccessible(QTreeView* view) : QAccessibleWidget(view, QAccessible::Tree) {
  const auto shown = [this] { ForgetRows(); };
  // The view is the context of these connections, not this object, so they would outlast it; they
  // are kept in connections_ for the destructor to cut.
  connections_ << QObject::connect(view, &QTreeView::expanded, view, shown)
               << QObject::connect(view, &QTreeView::collapsed, view, shown);
  // The model is read once, here. The caches follow only the model that the view has when this
  // object is made.
  if (QAbstractItemModel* model = view->model()) {
    // The items hold their nodes by persistent index; when rows come or go, fresh ones are made.
    const auto replaced = [this] { ForgetItems(); };
    // Changed texts need no connection, because an item reads its text from the model at each
    // call.
    connections_ << QObject::connect(model, &QAbstractItemModel::modelReset, view, replaced)
                 << QObject::connect(model, &QAbstractItemModel::layoutChanged, view, replaced)
                 << QObject::connect(model, &QAbstractItemModel::rowsInserted, view, replaced)
                 << QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, replaced);
  }
}

TreeViewAccessible::~TreeViewAccessible() {
  // Cut first, so that no signal can reach a lambda whose captured object is being destroyed.
  for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
  ForgetItems();
}

QTreeView* TreeViewAccessible::View() const { return static_cast<QTreeView*>(widget()); }

TreeViewAccessible* TreeViewAccessible::Of(QTreeView* view) {
  // The query makes the interface on first use. The result is null when there is none, or when it
  // is of another class, so callers must test it.
  return dynamic_cast<TreeViewAccessible*>(QAccessible::queryAccessibleInterface(view));
}

void* TreeViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast must come before the conversion to void*: with several base classes the table part
  // may lie at another address than this, and the caller casts the void* straight back to the
  // table interface.
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

// Gives the same item for a node until ForgetItems runs. An invalid index, one of another model
// and the view's root give null.
QAccessibleInterface* TreeViewAccessible::ItemFor(const QModelIndex& index) const {
  QTreeView* view = View();
  if (!index.isValid() || index.model() != view->model() || index == view->rootIndex()) return nullptr;
  return AtBoundary<QAccessibleInterface*>(view, nullptr, [&]() -> QAccessibleInterface* {
    // Keyed by column 0, so that any index in a row leads to the same item.
    const QPersistentModelIndex key(index.siblingAtColumn(0));
    // A missing key gives id 0, which stands for no item.
    if (const QAccessible::Id id = items_.value(key)) return QAccessible::accessibleInterface(id);
    // Owned here until it is registered, so a failure in registering frees it.
    auto item = std::make_unique<TreeNodeAccessible>(view, key);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(item.get());
    // Qt's registry owns the item from here on, and deletes it at the latest when Qt ends.
    TreeNodeAccessible* registered = item.release();
    items_.insert(key, id);
    return registered;
  });
}

void TreeViewAccessible::ForgetItems() const {
  ForgetRows();
  // The ids are copied and the cache emptied before anything is deleted, so nothing called during
  // a deletion can look up an item that is going. Pointers obtained from ItemFor earlier are dead
  // after this.
  const QList<QAccessible::Id> ids = items_.values();
  items_.clear();
  for (const QAccessible::Id id : ids) QAccessible::deleteAccessibleInterface(id);
}

// Drops only the numbering. Opening or closing a node shifts the rows below it, but the nodes stay
// the same, so their items are kept.
void TreeViewAccessible::ForgetRows() const {
  rows_.clear();
  rowOf_.clear();
  rowsKnown_ = false;
}

// The shown nodes in the order the view draws them: each node, then its children while it is
// expanded. A walk with a stack of its own, since a tree may be deeper than a call stack.
const QList<QPersistentModelIndex>& TreeViewAccessible::Rows() const {
  if (rowsKnown_) return rows_;
  const QTreeView* view = View();
  const QAbstractItemModel* model = view->model();
  // Filled as locals and moved into the members only when complete: if the walk throws, rowsKnown_
  // stays false and the next call starts afresh.
  QList<QPersistentModelIndex> rows;
  QHash<QPersistentModelIndex, int> rowOf;
  if (model) {
    // The stack grows with the tree's depth, not its size. With A expanded over B and C, followed
    // by D, the rows are A 0, B 1, C 2, D 3; with A collapsed they are A 0, D 1.
    QList<std::pair<QModelIndex, int>> pending;  // A parent and its next child's row.
    pending.append({view->rootIndex(), 0});
    while (!pending.isEmpty()) {
      // References into the list's last entry. The append at the end of the loop may move the
      // storage, so neither may be used after it.
      auto& [parent, next] = pending.last();
      if (next >= model->rowCount(parent)) {
        pending.removeLast();
        continue;
      }
      // The parent's position advances before the child is pushed, so the walk goes on with the
      // next sibling once the child's branch is done.
      const QModelIndex node = model->index(next++, 0, parent);
      rowOf.insert(node, static_cast<int>(rows.size()));
      rows.append(node);
      if (view->isExpanded(node) && model->hasChildren(node)) pending.append({node, 0});
    }
  }
  rows_ = std::move(rows);
  rowOf_ = std::move(rowOf);
  rowsKnown_ = true;
  return rows_;
}

int TreeViewAccessible::RowOf(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != View()->model()) return -1;
  return AtBoundary<int>(View(), -1, [&] {
    // Called for its effect of filling rowOf_. A node under a collapsed parent is not in it and
    // gives -1.
    Rows();
    return rowOf_.value(QPersistentModelIndex(index.siblingAtColumn(0)), -1);
  });
}

QModelIndex TreeViewAccessible::NodeInRow(int row) const {
  return AtBoundary<QModelIndex>(View(), {}, [&] {
    const QList<QPersistentModelIndex>& rows = Rows();
    // A row out of range gives an invalid index, so callers may pass on what the bridge asks for
    // unchecked.
    return row >= 0 && row < rows.size() ? QModelIndex(rows[row]) : QModelIndex();
  });
}

QAccessibleInterface* TreeViewAccessible::Editor() const {
  QWidget* editor = NodeEditorDelegate::OpenEditor(View());
  return editor ? QAccessible::queryAccessibleInterface(editor) : nullptr;
}

QAccessibleInterface* TreeViewAccessible::child(int index) const {
  // With four shown nodes, children 0 to 3 are the nodes and child 4 is the editor, or null while
  // none is open. Other numbers end as null through NodeInRow.
  if (index == rowCount()) return Editor();
  return ItemFor(NodeInRow(index));
}

int TreeViewAccessible::childCount() const { return rowCount() + (Editor() ? 1 : 0); }

int TreeViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (!child) return -1;
  const auto* node = dynamic_cast<const TreeNodeAccessible*>(child);
  // Validity is tested before the item's index is used; an item of another view has no place here.
  if (node) return node->isValid() && node->View() == View() ? RowOf(node->Index()) : -1;
  const QAccessibleInterface* editor = Editor();
  // The editor is recognised by the widget behind the interface, not by the interface pointer.
  return editor && editor->object() == child->object() ? rowCount() : -1;
}

QAccessibleInterface* TreeViewAccessible::childAt(int x, int y) const { return ItemFor(NodeAt(View(), x, y)); }

QAccessibleInterface* TreeViewAccessible::focusChild() const {
  const QTreeView* view = View();
  if (view->hasFocus()) return ItemFor(view->currentIndex());
  // While a text is edited, the focus is on the editor and not on the view, so the editor is asked
  // second.
  QAccessibleInterface* editor = Editor();
  return editor && editor->state().focused ? editor : nullptr;
}

QAccessibleInterface* TreeViewAccessible::cellAt(int row, int column) const {
  return column == 0 ? ItemFor(NodeInRow(row)) : nullptr;
}

int TreeViewAccessible::rowCount() const {
  return AtBoundary<int>(View(), 0, [&] { return static_cast<int>(Rows().size()); });
}

QList<int> TreeViewAccessible::selectedRows() const {
  const QTreeView* view = View();
  if (!view->selectionModel()) return {};
  return AtBoundary<QList<int>>(view, {}, [&] {
    QList<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
      if (const int row = RowOf(index); row >= 0) rows.append(row);
    // The selection model lists indexes in its own order, not from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
  });
}

int TreeViewAccessible::selectedRowCount() const { return static_cast<int>(selectedRows().size()); }

// With a single column, each selected row is exactly one selected cell.
int TreeViewAccessible::selectedCellCount() const { return selectedRowCount(); }

QList<QAccessibleInterface*> TreeViewAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  for (const int row : selectedRows())
    if (QAccessibleInterface* cell = cellAt(row, 0)) cells.append(cell);
  return cells;
}

bool TreeViewAccessible::isRowSelected(int row) const {
  const QModelIndex node = NodeInRow(row);
  return node.isValid() && View()->selectionModel() && View()->selectionModel()->isSelected(node);
}

bool TreeViewAccessible::selectRow(int row) {
  const QModelIndex node = NodeInRow(row);
  if (!node.isValid()) return false;
  return AtBoundary<bool>(View(), false, [&] {
    // Goes through the current index, so the keyboard's position moves too, and the view's
    // selection mode decides what becomes selected. unselectRow leaves the current index where it
    // is.
    View()->setCurrentIndex(node);
    return true;
  });
}

bool TreeViewAccessible::unselectRow(int row) {
  const QModelIndex node = NodeInRow(row);
  if (!node.isValid() || !View()->selectionModel()) return false;
  return AtBoundary<bool>(View(), false, [&] {
    View()->selectionModel()->select(node, QItemSelectionModel::Deselect);
    return true;
  });
}

// --- One node -------------------------------------------------------------------------------

TreeNodeAccessible::TreeNodeAccessible(QTreeView* view, const QModelIndex& index) : view_(view), index_(index) {}

// When this is false, text(), rect(), parent() and rowIndex() answer with empty values, null or
// -1, and state() reports the item as invalid.
bool TreeNodeAccessible::isValid() const { return view_ && index_.isValid(); }

QWindow* TreeNodeAccessible::window() const {
  // Asked of the top-level widget, since a child widget usually has no window handle of its own;
  // null until the native window exists.
  return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TreeNodeAccessible::parent() const {
  return isValid() ? TreeViewAccessible::Of(view_) : nullptr;
}

QAccessibleInterface* TreeNodeAccessible::table() const { return parent(); }

int TreeNodeAccessible::rowIndex() const {
  TreeViewAccessible* tree = isValid() ? TreeViewAccessible::Of(view_) : nullptr;
  return tree ? tree->RowOf(index_) : -1;
}

bool TreeNodeAccessible::isSelected() const {
  return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(index_);
}

QString TreeNodeAccessible::text(QAccessible::Text t) const {
  if (!isValid()) return {};
  return AtBoundary<QString>(view_, {}, [&] {
    switch (t) {
      case QAccessible::Name:
        return index_.data(Qt::DisplayRole).toString();
      case QAccessible::Description:
        // All shown nodes are direct children of the tree here, so the nesting is told in words: a
        // child of a top-level node reads "level 2".
        return QStringLiteral("level %1").arg(LevelOf(view_, index_));
      default:
        return QString();
    }
  });
}

void TreeNodeAccessible::setText(QAccessible::Text t, const QString& text) {
  if (!isValid() || t != QAccessible::Name) return;
  // The model catches its own failures; an edit it refuses leaves the text as it was.
  view_->model()->setData(index_, text, Qt::EditRole);
}

QRect TreeNodeAccessible::rect() const {
  if (!isValid()) return {};
  // In viewport coordinates, and invalid for a node that is not laid out, such as one under a
  // collapsed parent. Only the corner needs mapping to the screen; the size stays.
  const QRect area = view_->visualRect(index_);
  if (!area.isValid()) return {};
  return QRect(view_->viewport()->mapToGlobal(area.topLeft()), area.size());
}

// Uses view_ without a test, so callers check isValid() first.
bool TreeNodeAccessible::Expandable() const { return view_->model()->hasChildren(index_); }

QAccessible::State TreeNodeAccessible::state() const {
  QAccessible::State state;
  if (!isValid()) {
    state.invalid = true;
    return state;
  }
  state.focusable = true;
  state.selectable = true;
  state.selected = isSelected();
  // Both are needed: the view keeps its current node while another control, or the text editor,
  // has the focus.
  state.focused = view_->hasFocus() && view_->currentIndex() == index_;
  // Qt notes any node as expanded that was ever opened, a leaf too; a leaf shows nothing.
  if (Expandable()) {
    state.expandable = true;
    state.expanded = view_->isExpanded(index_);
    state.collapsed = !state.expanded;
  }
  const QRect area = view_->visualRect(index_);
  // A node scrolled partly out of sight still intersects the viewport and counts as on screen.
  state.offscreen = !area.isValid() || !view_->viewport()->rect().intersects(area);
  return state;
}

void* TreeNodeAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
  return nullptr;
}

QStringList TreeNodeAccessible::actionNames() const {
  if (!isValid()) return {};
  return AtBoundary<QStringList>(view_, {}, [&] {
    QStringList names;
    // Offers the one of the two that would change something; a leaf offers neither.
    if (Expandable()) names << (view_->isExpanded(index_) ? kCollapse : kExpand);
    names << setFocusAction() << kEdit;
    return names;
  });
}

void TreeNodeAccessible::doAction(const QString& actionName) {
  if (!isValid()) return;
  // The bool serves only to give AtBoundary a result and is dropped. An unknown action name does
  // nothing.
  AtBoundary<bool>(view_, false, [&] {
    // What the node's button does, what a click on the node does, and what F2 does.
    if (actionName == kExpand) {
      view_->expand(index_);
    } else if (actionName == kCollapse) {
      view_->collapse(index_);
    } else if (actionName == setFocusAction() || actionName == kEdit) {
      // The focus comes before the current node, because NotifyCurrentNode stays silent for a view
      // without the focus.
      view_->setFocus(Qt::OtherFocusReason);
      view_->setCurrentIndex(index_);
      if (actionName == kEdit) view_->edit(index_);
    }
    return true;
  });
}

QStringList TreeNodeAccessible::keyBindingsForAction(const QString& actionName) const {
  // The view serves only for reporting a failure here, so validity is not tested. The focus action
  // has no key and gives an empty list.
  return AtBoundary<QStringList>(view_, {}, [&] {
    if (actionName == kExpand) return QStringList{QStringLiteral("Right")};
    if (actionName == kCollapse) return QStringList{QStringLiteral("Left")};
    if (actionName == kEdit) return QStringList{QStringLiteral("F2")};
    return QStringList();
  });
}

// --- Events ---------------------------------------------------------------------------------

void NotifyCurrentNode(QTreeView* view, const QModelIndex& current) noexcept {
  // Without assistive technology listening, no item is made at all. A node that becomes current in
  // a view without the focus is not announced as focused.
  if (!QAccessible::isActive() || !view->hasFocus()) return;
  TreeViewAccessible* tree = TreeViewAccessible::Of(view);
  if (QAccessibleInterface* item = tree ? tree->ItemFor(current) : nullptr) {
    QAccessibleEvent event(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
  }
}

void NotifySelection(QTreeView* view, const QItemSelection& selected, const QItemSelection& deselected) noexcept {
  if (!QAccessible::isActive()) return;
  TreeViewAccessible* tree = TreeViewAccessible::Of(view);
  if (!tree) return;
  // One node at a time can be selected, so the first index of each range says it all.
  const auto first = [view](const QItemSelection& selection) {
    // An empty selection gives an invalid index, for which ItemFor returns null, so no event is
    // sent for that side.
    return AtBoundary<QModelIndex>(view, {}, [&] { return selection.indexes().value(0); });
  };
  // When the selection moves from A to B, B's SelectionAdd goes out first, then A's
  // SelectionRemove.
  if (QAccessibleInterface* item = tree->ItemFor(first(selected))) {
    QAccessibleEvent event(item, QAccessible::SelectionAdd);
    QAccessible::updateAccessibility(&event);
  }
  if (QAccessibleInterface* item = tree->ItemFor(first(deselected))) {
    QAccessibleEvent event(item, QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&event);
  }
}

void NotifyExpansion(QTreeView* view, const QModelIndex& index) noexcept {
  if (!QAccessible::isActive()) return;
  TreeViewAccessible* tree = TreeViewAccessible::Of(view);
  QAccessibleInterface* item = tree ? tree->ItemFor(index) : nullptr;
  if (!item) return;
  QAccessible::State changed;
  // In this event the flags mark which states changed, not their new values, so both are set
  // whether the node opened or closed.
  changed.expanded = true;
  changed.collapsed = true;
  QAccessibleStateChangeEvent event(item, changed);
  QAccessible::updateAccessibility(&event);
  // Asked of the view, not of the item's state: that would lay out the view's rows, which Qt
  // defers while the * key expands a whole branch, in the middle of its expanding.
  AtBoundary<bool>(view, false, [&] {
    SendAtSpiStateChange(item, "expanded", view->isExpanded(index));
    return true;
  });
}
