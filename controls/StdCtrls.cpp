#include "controls/StdCtrls.h"

#include "controls/Application.h"

#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>

namespace {

// Every line of a list box is as high as the list says, whatever the style would add.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
  FixedHeightDelegate(const TListBox& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

  // Asked by Qt's layout, where no exception may pass: the error box shows it once the loop
  // runs again, and the line keeps its height meanwhile.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    try {
      return {QStyledItemDelegate::sizeHint(option, index).width(), list_.ItemHeight()};
    } catch (...) {
      Application->HandleExceptionLater(parent());
      return {0, list_.ItemHeight()};
    }
  }

private:
  const TListBox& list_;
};

}  // namespace

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setUniformItemSizes(true);
  setItemDelegate(new FixedHeightDelegate(*this, this));
}

void TListBox::setItemHeight(int height) {
  itemHeight_ = height;
  doItemsLayout();
}

void TListBox::setSorted(bool sorted) {
  if (sorted == isSortingEnabled()) return;
  setSortingEnabled(sorted);
  if (sorted) sortItems(Qt::AscendingOrder);
}

void TListBox::focusInEvent(QFocusEvent* event) {
  try {
    if (currentAside_.isValid() && !currentIndex().isValid())
      selectionModel()->setCurrentIndex(currentAside_, QItemSelectionModel::NoUpdate);
    currentAside_ = QPersistentModelIndex();
  } catch (...) {
    Application->HandleExceptionLater(this);
  }
  QListWidget::focusInEvent(event);
}

void TListBox::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  try {
    // A modal box or a popup takes the focus for a while; the list keeps its line meanwhile.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    currentAside_ = currentIndex();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } catch (...) {
    Application->HandleExceptionLater(this);
  }
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  // Outside a dialog only an auto-default button answers Enter.
  setAutoDefault(true);
  connect(this, &QAbstractButton::clicked, this, &TButton::Click);
}

void TButton::Click() noexcept {
  try {
    if (OnClick) OnClick(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::setCaption(const QString& caption) {
  setText(caption);
  adjustSize();
}
