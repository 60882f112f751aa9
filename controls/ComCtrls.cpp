#include "controls/ComCtrls.h"

#include "controls/Application.h"
#include "controls/BranchLinesStyle.h"
#include "controls/NodeEditorDelegate.h"
#include "controls/TreeNodesModel.h"
#include "controls/TreeViewAccessible.h"

#include <QItemSelectionModel>

namespace {

int Depth(QModelIndex index) {
  int depth = 0;
  for (; index.isValid(); index = index.parent()) ++depth;
  return depth;
}

// The deepest node that is one of a's ancestors or a itself and the same for b; the root index
// when there is none.
QModelIndex CommonAncestor(QModelIndex a, QModelIndex b) {
  int depthA = Depth(a);
  int depthB = Depth(b);
  for (; depthA > depthB; --depthA) a = a.parent();
  for (; depthB > depthA; --depthB) b = b.parent();
  while (a != b) {
    a = a.parent();
    b = b.parent();
  }
  return a;
}

}  // namespace

TTreeView::TTreeView(QWidget* parent)
    : QTreeView(parent), model_(std::make_unique<TreeNodesModel>(items_)), style_(std::make_unique<BranchLinesStyle>()) {
  setStyle(style_.get());
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  setModel(model_.get());
  setItemDelegate(new NodeEditorDelegate(this));
  items_.AddObserver(this);
  const auto expansionChanged = [this](const QModelIndex& index) { NotifyExpansion(this, index); };
  connect(this, &QTreeView::expanded, this, expansionChanged);
  connect(this, &QTreeView::collapsed, this, expansionChanged);
  // Queued: collapsing inside the mouse-press handler that changed the current node made the
  // view lose its current node.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TTreeView::SingleExpand,
          Qt::QueuedConnection);
  // Selecting the node that already is current (the one the focus put the cursor on) chooses it.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TTreeView::SingleExpand,
          Qt::QueuedConnection);
}

TTreeView::~TTreeView() {
  items_.RemoveObserver(this);
  // The view lets go of the model before the model and then the nodes go.
  setModel(nullptr);
  setStyle(nullptr);
}

void TTreeView::RepaintMarked() noexcept {
  try {
    viewport()->update();
  } catch (...) {
    // Told inside a load that is failing already; the box waits for the message loop.
    Application->HandleExceptionLater(this);
  }
}

void TTreeView::focusInEvent(QFocusEvent* event) {
  // Qt makes the first node current when the focus comes by keyboard to a view without a
  // current node; that is where the cursor stands, not a choice of the user's.
  const bool hadCurrent = currentIndex().isValid();
  QTreeView::focusInEvent(event);
  try {
    if (!hadCurrent) placedByFocus_ = currentIndex();
    // Qt tells assistive technology that the view has the focus only after this handler; the
    // current node, which is what a screen reader should speak, is told after that.
    QMetaObject::invokeMethod(this, [this] { NotifyCurrentNode(this, currentIndex()); }, Qt::QueuedConnection);
  } catch (...) {
    Application->HandleExceptionLater(this);
  }
}

// QTreeView's own versions add to the base class's the repaint of whole rows (with
// allColumnsShowFocus) and accessibility events that name nodes by row numbers of Qt's table
// interface, which point at the wrong items here; TreeViewAccessible names the items instead.
void TTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  if (allColumnsShowFocus()) viewport()->update();
  NotifyCurrentNode(this, current);
}

void TTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QAbstractItemView::selectionChanged(selected, deselected);
  NotifySelection(this, selected, deselected);
}

void TTreeView::SingleExpand() noexcept {
  try {
    const QModelIndex current = currentIndex();
    if (!autoExpand_ || !current.isValid() || current == expanded_) return;
    if (current == placedByFocus_ && !selectionModel()->isSelected(current)) return;
    // The old branch closes up to, not including, the first node that holds the new one too.
    const QModelIndex kept = CommonAncestor(expanded_, current);
    for (QModelIndex old = expanded_; old.isValid() && old != kept; old = old.parent()) collapse(old);
    // Qt would note a leaf as expanded; a leaf has nothing to show.
    if (model()->hasChildren(current)) expand(current);
    expanded_ = current;
  } catch (...) {
    Application->HandleException(this);
  }
}
