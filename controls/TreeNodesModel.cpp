#include "controls/TreeNodesModel.h"

#include "controls/Application.h"
#include "controls/FatalError.h"
#include "controls/LocaleText.h"

#include <QString>

#include <string_view>

using pathtree::TTreeNode;
using pathtree::TTreeNodes;

namespace {

// The fractional part of the golden ratio: odd, with its bits well mixed, so that products of
// small numbers spread over the whole word.
constexpr quintptr kSpread = static_cast<quintptr>(0x9E3779B97F4A7C15ULL);

// The inverse of an odd number modulo 2^bits, by Newton's iteration: each step doubles the
// number of correct low bits, from 3 (x = a is its own inverse modulo 8) to more than 64.
constexpr quintptr InverseOf(quintptr a) {
  quintptr x = a;
  for (int step = 0; step < 5; ++step) x *= 2 - a * x;
  return x;
}

constexpr quintptr kUnspread = InverseOf(kSpread);
static_assert(kSpread * kUnspread == 1, "the spreading must be reversible");

}  // namespace

TreeNodesModel::TreeNodesModel(TTreeNodes& nodes, QObject* parent) : QAbstractItemModel(parent), nodes_(nodes) {
  nodes_.AddObserver(this);
}

TreeNodesModel::~TreeNodesModel() { nodes_.RemoveObserver(this); }

quintptr TreeNodesModel::InternalIdOf(std::uint32_t nodeId) noexcept {
  return (static_cast<quintptr>(nodeId) + 1) * kSpread;
}

std::uint32_t TreeNodesModel::NodeIdOf(quintptr internalId) noexcept {
  return static_cast<std::uint32_t>(internalId * kUnspread - 1);
}

TTreeNode TreeNodesModel::NodeAt(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return {};
  return nodes_.Node(NodeIdOf(index.internalId()));
}

QModelIndex TreeNodesModel::IndexOf(TTreeNode node) const {
  if (!node) return {};
  return createIndex(node.Index(), 0, InternalIdOf(node.Id()));
}

QModelIndex TreeNodesModel::index(int row, int column, const QModelIndex& parent) const {
  try {
    if (column != 0 || row < 0 || parent.column() > 0) return {};
    const TTreeNode node = parent.isValid() ? NodeAt(parent).Item(row) : nodes_.TopItem(row);
    return node ? createIndex(row, 0, InternalIdOf(node.Id())) : QModelIndex();
  } catch (...) {
    // A view has no use for an exception; whatever a read of the tree raises goes to the box.
    Application->HandleExceptionLater(nullptr);
    return {};
  }
}

QModelIndex TreeNodesModel::parent(const QModelIndex& child) const { return IndexOf(NodeAt(child).Parent()); }

int TreeNodesModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return parent.isValid() ? NodeAt(parent).Count() : nodes_.TopCount();
}

int TreeNodesModel::columnCount(const QModelIndex& /*parent*/) const { return 1; }

QVariant TreeNodesModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const TTreeNode node = NodeAt(index);
  if (!node) return {};
  try {
    return FromLocaleBytes(node.Text());
  } catch (...) {
    Application->HandleExceptionLater(nullptr);
    return {};
  }
}

bool TreeNodesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const TTreeNode node = NodeAt(index);
  if (role != Qt::EditRole || !node) return false;
  try {
    nodes_.SetText(node, ToLocaleBytes(value.toString()));
    return true;
  } catch (...) {
    // The editor is closing inside Qt's own code; the box waits for the message loop.
    Application->HandleExceptionLater(nullptr);
    return false;
  }
}

Qt::ItemFlags TreeNodesModel::flags(const QModelIndex& index) const {
  if (!NodeAt(index)) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// The views' answers to a reset run inside these calls and may raise (memory running out in a
// view's own bookkeeping); the tree's change goes on all the same, and the error box shows the
// failure once control is back in the message loop.

void TreeNodesModel::DrawingSuspended() noexcept {
  try {
    beginResetModel();
  } catch (...) {
    Application->HandleExceptionLater(nullptr);
  }
}

void TreeNodesModel::DrawingResumed() noexcept {
  try {
    endResetModel();
    return;
  } catch (...) {
    Application->HandleExceptionLater(nullptr);
  }
  // A view that failed halfway through its reset holds part of the old tree and part of the
  // new; a second reset rebuilds it from the tree alone. When that fails too, the view cannot
  // be brought back.
  try {
    beginResetModel();
    endResetModel();
  } catch (...) {
    EndAfterUntrustedFailure("while the tree view was rebuilt");
  }
}

void TreeNodesModel::NodeTextChanged(TTreeNode node) noexcept {
  try {
    const QModelIndex changed = IndexOf(node);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
  } catch (...) {
    Application->HandleExceptionLater(nullptr);
  }
}
