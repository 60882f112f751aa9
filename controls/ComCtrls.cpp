#include "controls/ComCtrls.h"

#include "controls/Application.h"
#include "controls/BranchLinesStyle.h"
#include "controls/TreeNodesModel.h"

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
  items_.AddObserver(this);
  // Queued: collapsing inside the mouse-press handler that changed the current node made the
  // view lose its current node.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TTreeView::SingleExpand,
          Qt::QueuedConnection);
}

TTreeView::~TTreeView() {
  items_.RemoveObserver(this);
  // The view lets go of the model before the model and then the nodes go.
  setModel(nullptr);
  setStyle(nullptr);
}

void TTreeView::RepaintMarked() noexcept { viewport()->update(); }

void TTreeView::SingleExpand() noexcept {
  try {
    const QModelIndex current = currentIndex();
    if (!autoExpand_ || !current.isValid() || current == expanded_) return;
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
