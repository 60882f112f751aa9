#pragma once
// The standard controls of the stand-in class library, over Qt's widgets: what the window's
// layout sets on them, and nothing more.

#include "controls/Classes.h"

#include <QByteArray>
#include <QLabel>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QString>

// A list of text lines, one of them selectable; sorted mode is the list's own collation.
class TListBox : public QListWidget {
  Q_OBJECT
  Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)
  Q_PROPERTY(bool Sorted READ Sorted WRITE setSorted)

public:
  explicit TListBox(QWidget* parent = nullptr);

  int ItemHeight() const { return itemHeight_; }  // Height of every line in pixels.
  void setItemHeight(int height);                  // Sets the height of every line.

  bool Sorted() const { return isSortingEnabled(); }  // Whether the list keeps its items sorted.
  // Switching on sorts the items and keeps them sorted from then on; else nothing changes.
  void setSorted(bool sorted);

protected:
  // The current line is set aside while the list is without the focus, and back when it
  // returns: Qt's accessibility tells the current line as focused, and with the focus on
  // another control a screen reader would hear of two focused objects.
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  int itemHeight_ = 13;
  QPersistentModelIndex currentAside_;
};

// A push button: a mouse click, Space, or Enter while it has the focus raises OnClick.
class TButton : public QPushButton {
  Q_OBJECT

public:
  explicit TButton(QWidget* parent = nullptr);

  // The handler of a click; an exception leaving it goes to the application's error box.
  TNotifyEvent OnClick;

  // The name of the form's method that the layout binds to OnClick.
  const QByteArray& OnClickName() const { return onClickName_; }
  void setOnClick(const QByteArray& methodName) { onClickName_ = methodName; }

private:
  void Click() noexcept;

  QByteArray onClickName_;
};

// A static text that takes no focus and is always as large as its caption.
class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ text WRITE setCaption)

public:
  explicit TLabel(QWidget* parent = nullptr);

  // Shows caption and fits the label's size to it; the top-left corner stays.
  void setCaption(const QString& caption);
};
