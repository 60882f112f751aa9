#pragma once
// The editor of a node's text in place: Qt's line edit, named by the node's text as assistive
// technology reads it, and made a child of the view itself rather than of its viewport, so
// that it stands beside the nodes (TreeViewAccessible gives it out as the tree's last child).

#include <QStyledItemDelegate>

class QAbstractItemView;

class NodeEditorDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The editor for the node at index; parent is the view's viewport, as Qt gives it.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Over the node's text, as in the viewport, though the editor is the view's own child.
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The editor open in view, or null.
  static QWidget* OpenEditor(const QAbstractItemView* view);
};
