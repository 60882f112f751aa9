/*
 * Makes Qt's in-place editor a child of the view instead of the viewport, tags it with an object
 * name, and corrects its position for the new parent; OpenEditor later finds it by that name.
 */
#include "controls/NodeEditorDelegate.h"

#include "controls/Application.h"

#include <QAbstractItemView>
#include <QWidget>

namespace {

const QString kEditorName = QStringLiteral("NodeEditor");

}  // namespace

QWidget* NodeEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  QWidget* view = parent ? parent->parentWidget() : nullptr;
  QWidget* editor = QStyledItemDelegate::createEditor(view ? view : parent, option, index);
  if (!editor) return nullptr;
  try {
    editor->setObjectName(kEditorName);
    editor->setAccessibleName(index.data(Qt::DisplayRole).toString());
  } catch (...) {
    Application->HandleExceptionLater(editor);
  }
  return editor;
}

void NodeEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
  QStyledItemDelegate::updateEditorGeometry(editor, option, index);
  // The base class places the editor in viewport coordinates. With the viewport at (1, 20) in the
  // view, an editor at (30, 40) moves to (31, 60).
  if (const auto* view = qobject_cast<const QAbstractItemView*>(editor->parentWidget()))
    editor->move(editor->pos() + view->viewport()->pos());
}

QWidget* NodeEditorDelegate::OpenEditor(const QAbstractItemView* view) {
  auto* editor = view->findChild<QWidget*>(kEditorName, Qt::FindDirectChildrenOnly);
  // A closed editor is hidden first and deleted later, so a hidden one does not count as open.
  return editor && editor->isVisible() ? editor : nullptr;
}
