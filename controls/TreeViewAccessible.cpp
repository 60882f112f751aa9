#include "controls/TreeViewAccessible.h"

#include "controls/Application.h"

#include <QAbstractItemModel>
#include <QItemSelection>
#include <QTreeView>
#include <QWidget>

#include <memory>

namespace {

const QString kExpand = QStringLiteral("expand");
const QString kCollapse = QStringLiteral("collapse");

// Qt's bridge calls in from its own D-Bus dispatch: an exception stops here, reaches the error
// box once the message loop runs again, and the bridge gets the fallback.
template <class Result, class Body>
Result AtBoundary(const QTreeView* view, Result fallback, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    Application->HandleExceptionLater(const_cast<QTreeView*>(view));
    return fallback;
  }
}

// The ancestor of index (or index itself) whose parent is parent; invalid when index does not
// lie below parent.
QModelIndex BranchUnder(QModelIndex index, const QModelIndex& parent) {
  while (index.isValid() && index.parent() != parent) index = index.parent();
  return index;
}

int LevelOf(QModelIndex index, const QModelIndex& root) {
  int level = 0;
  for (; index.isValid() && index != root; index = index.parent()) ++level;
  return level;
}

// The node under a screen point, if the view shows one there.
QModelIndex NodeAt(const QTreeView* view, int x, int y) {
  return view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
}

}  // namespace

// --- The tree -------------------------------------------------------------------------------

TreeViewAccessible::TreeViewAccessible(QTreeView* view) : QAccessibleWidget(view, QAccessible::Tree) {
  connections_ << QObject::connect(view, &QTreeView::expanded, view,
                                   [this](const QModelIndex& index) { NodeExpansionChanged(index); })
               << QObject::connect(view, &QTreeView::collapsed, view,
                                   [this](const QModelIndex& index) { NodeExpansionChanged(index); });
  if (QAbstractItemModel* model = view->model()) {
    // The items hold their nodes by persistent index; when rows come or go, fresh ones are made.
    const auto replaced = [this] { ForgetItems(); };
    connections_ << QObject::connect(model, &QAbstractItemModel::modelReset, view, replaced)
                 << QObject::connect(model, &QAbstractItemModel::layoutChanged, view, replaced)
                 << QObject::connect(model, &QAbstractItemModel::rowsInserted, view, replaced)
                 << QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, replaced);
  }
}

TreeViewAccessible::~TreeViewAccessible() {
  for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
  ForgetItems();
}

QTreeView* TreeViewAccessible::View() const { return static_cast<QTreeView*>(widget()); }

TreeViewAccessible* TreeViewAccessible::Of(QTreeView* view) {
  return dynamic_cast<TreeViewAccessible*>(QAccessible::queryAccessibleInterface(view));
}

QAccessibleInterface* TreeViewAccessible::ItemFor(const QModelIndex& index) const {
  QTreeView* view = View();
  if (!index.isValid() || index.model() != view->model() || index == view->rootIndex()) return nullptr;
  return AtBoundary<QAccessibleInterface*>(view, nullptr, [&]() -> QAccessibleInterface* {
    const QPersistentModelIndex key(index.siblingAtColumn(0));
    if (const QAccessible::Id id = items_.value(key)) return QAccessible::accessibleInterface(id);
    auto item = std::make_unique<TreeNodeAccessible>(view, key);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(item.get());
    // Qt's registry owns the item from here on, and deletes it at the latest when Qt ends.
    TreeNodeAccessible* registered = item.release();
    items_.insert(key, id);
    return registered;
  });
}

void TreeViewAccessible::ForgetItems() const {
  const QList<QAccessible::Id> ids = items_.values();
  items_.clear();
  for (const QAccessible::Id id : ids) QAccessible::deleteAccessibleInterface(id);
}

// Qt 6.4's AT-SPI bridge passes no change of these states on (a reader sees the new state when
// it reads the node next); the event is for the platforms that do.
void TreeViewAccessible::NodeExpansionChanged(const QModelIndex& index) {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* item = ItemFor(index);
  if (!item) return;
  QAccessible::State changed;
  changed.expanded = true;
  changed.collapsed = true;
  QAccessibleStateChangeEvent event(item, changed);
  QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* TreeViewAccessible::child(int index) const {
  const QTreeView* view = View();
  if (!view->model()) return nullptr;
  return ItemFor(view->model()->index(index, 0, view->rootIndex()));
}

int TreeViewAccessible::childCount() const {
  const QTreeView* view = View();
  return view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

int TreeViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* node = dynamic_cast<const TreeNodeAccessible*>(child);
  if (!node || !node->isValid() || node->View() != View() || node->Index().parent() != View()->rootIndex()) return -1;
  return node->Index().row();
}

QAccessibleInterface* TreeViewAccessible::childAt(int x, int y) const {
  return ItemFor(BranchUnder(NodeAt(View(), x, y), View()->rootIndex()));
}

QAccessibleInterface* TreeViewAccessible::focusChild() const {
  const QTreeView* view = View();
  return view->hasFocus() ? ItemFor(view->currentIndex()) : nullptr;
}

// --- One node -------------------------------------------------------------------------------

TreeNodeAccessible::TreeNodeAccessible(QTreeView* view, const QModelIndex& index) : view_(view), index_(index) {}

bool TreeNodeAccessible::isValid() const { return view_ && index_.isValid(); }

QWindow* TreeNodeAccessible::window() const {
  return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TreeNodeAccessible::parent() const {
  if (!isValid()) return nullptr;
  TreeViewAccessible* tree = TreeViewAccessible::Of(view_);
  if (!tree) return nullptr;
  const QModelIndex up = index_.parent();
  return up.isValid() && up != view_->rootIndex() ? tree->ItemFor(up) : tree;
}

QAccessibleInterface* TreeNodeAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  TreeViewAccessible* tree = TreeViewAccessible::Of(view_);
  return tree ? tree->ItemFor(view_->model()->index(index, 0, index_)) : nullptr;
}

int TreeNodeAccessible::childCount() const {
  if (!isValid() || !view_->isExpanded(index_)) return 0;
  return view_->model()->rowCount(index_);
}

int TreeNodeAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* node = dynamic_cast<const TreeNodeAccessible*>(child);
  if (!isValid() || !node || !node->isValid() || node->View() != view_ || node->Index().parent() != index_ ||
      !view_->isExpanded(index_))
    return -1;
  return node->Index().row();
}

QAccessibleInterface* TreeNodeAccessible::childAt(int x, int y) const {
  if (childCount() == 0) return nullptr;
  TreeViewAccessible* tree = TreeViewAccessible::Of(view_);
  return tree ? tree->ItemFor(BranchUnder(NodeAt(view_, x, y), index_)) : nullptr;
}

QString TreeNodeAccessible::text(QAccessible::Text t) const {
  if (!isValid()) return {};
  return AtBoundary<QString>(view_, {}, [&] {
    switch (t) {
      case QAccessible::Name:
        return index_.data(Qt::DisplayRole).toString();
      case QAccessible::Description:
        return QStringLiteral("level %1").arg(LevelOf(index_, view_->rootIndex()));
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
  const QRect area = view_->visualRect(index_);
  if (!area.isValid()) return {};
  return QRect(view_->viewport()->mapToGlobal(area.topLeft()), area.size());
}

bool TreeNodeAccessible::Expandable() const { return view_->model()->hasChildren(index_); }

QAccessible::State TreeNodeAccessible::state() const {
  QAccessible::State state;
  if (!isValid()) {
    state.invalid = true;
    return state;
  }
  state.focusable = true;
  state.selectable = true;
  state.selected = view_->selectionModel() && view_->selectionModel()->isSelected(index_);
  state.focused = view_->hasFocus() && view_->currentIndex() == index_;
  // Qt notes any node as expanded that was ever opened, a leaf too; a leaf shows nothing.
  if (Expandable()) {
    state.expandable = true;
    state.expanded = view_->isExpanded(index_);
    state.collapsed = !state.expanded;
  }
  const QRect area = view_->visualRect(index_);
  state.offscreen = !area.isValid() || !view_->viewport()->rect().intersects(area);
  return state;
}

void* TreeNodeAccessible::interface_cast(QAccessible::InterfaceType type) {
  return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList TreeNodeAccessible::actionNames() const {
  if (!isValid()) return {};
  return AtBoundary<QStringList>(view_, {}, [&] {
    QStringList names;
    if (Expandable()) names << (view_->isExpanded(index_) ? kCollapse : kExpand);
    names << setFocusAction();
    return names;
  });
}

void TreeNodeAccessible::doAction(const QString& actionName) {
  if (!isValid()) return;
  AtBoundary<bool>(view_, false, [&] {
    // What the node's button does, and what a click on the node does.
    if (actionName == kExpand) {
      view_->expand(index_);
    } else if (actionName == kCollapse) {
      view_->collapse(index_);
    } else if (actionName == setFocusAction()) {
      view_->setFocus(Qt::OtherFocusReason);
      view_->setCurrentIndex(index_);
    }
    return true;
  });
}

QStringList TreeNodeAccessible::keyBindingsForAction(const QString& actionName) const {
  return AtBoundary<QStringList>(view_, {}, [&] {
    if (actionName == kExpand) return QStringList{QStringLiteral("Right")};
    if (actionName == kCollapse) return QStringList{QStringLiteral("Left")};
    return QStringList();
  });
}

// --- Events ---------------------------------------------------------------------------------

void NotifyCurrentNode(QTreeView* view, const QModelIndex& current) noexcept {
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
    return AtBoundary<QModelIndex>(view, {}, [&] { return selection.indexes().value(0); });
  };
  if (QAccessibleInterface* item = tree->ItemFor(first(selected))) {
    QAccessibleEvent event(item, QAccessible::SelectionAdd);
    QAccessible::updateAccessibility(&event);
  }
  if (QAccessibleInterface* item = tree->ItemFor(first(deselected))) {
    QAccessibleEvent event(item, QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&event);
  }
}
