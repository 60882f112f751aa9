#include "controls/Forms.h"

#include <pathtree/Errors.h>
#include "controls/Application.h"
#include "controls/StdCtrls.h"

#include <QEvent>
#include <QFont>
#include <QMetaObject>
#include <QRect>

#include <cstdlib>

using pathtree::Exception;

TForm::TForm(QWidget* parent) : QWidget(parent) {}

void TForm::setLeft(int left) {
  outerPosition_.setX(left);
  move(outerPosition_);
}

void TForm::setTop(int top) {
  outerPosition_.setY(top);
  move(outerPosition_);
}

// Until a window manager tells the frame's margins, the outer size is all there is to show.
void TForm::setWidth(int width) {
  outerSize_.setWidth(width);
  resize(width - fittedMargins_.left() - fittedMargins_.right(), height());
}

void TForm::setHeight(int height) {
  outerSize_.setHeight(height);
  resize(width(), height - fittedMargins_.top() - fittedMargins_.bottom());
}

QString TForm::FontName() const { return font().family(); }

void TForm::setFontName(const QString& name) {
  QFont changed = font();
  changed.setFamily(name);
  setFont(changed);
}

int TForm::FontHeight() const { return -font().pixelSize(); }

void TForm::setFontHeight(int height) {
  // Qt's pixel size is the character height without internal leading; a positive height (cell
  // height) is taken as the same, a pixel or two too large, since layouts store negative ones.
  QFont changed = font();
  changed.setPixelSize(std::abs(height));
  setFont(changed);
}

void TForm::setColor(QPalette::ColorRole role) {
  setBackgroundRole(role);
  setAutoFillBackground(true);
}

void TForm::BindEvents() {
  for (TButton* button : findChildren<TButton*>()) {
    if (!button->OnClickName().isEmpty()) button->OnClick = MethodByName(button->OnClickName());
  }
}

TNotifyEvent TForm::MethodByName(const QByteArray& name) {
  const QByteArray signature = QMetaObject::normalizedSignature(name + "(TObject*)");
  const int index = metaObject()->indexOfMethod(signature.constData());
  if (index < 0) throw Exception("The form " + objectName().toStdString() + " has no method " + name.toStdString());
  // Calling through the form's own meta-call, not QMetaMethod::invoke, keeps Qt's frames off the
  // stack, so an exception from the handler reaches the control that raised the event.
  return [this, index](TObject* sender) {
    void* arguments[] = {nullptr, &sender};
    qt_metacall(QMetaObject::InvokeMetaMethod, index, arguments);
  };
}

bool TForm::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      try {
        FitFrame();
      } catch (...) {
        Application->HandleExceptionLater(this);
      }
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void TForm::FitFrame() {
  // The frame of a window manager arrives after the window is mapped, and the events that tell
  // of it come in no fixed order; so every one of them checks whether the margins have become
  // known or changed, and only then makes the outer size the stored one. A maximized or
  // minimized window, and one the user has resized since, keep their size: the margins stay.
  if (!isVisible() || windowState() != Qt::WindowNoState || !outerSize_.isValid()) return;
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
  if (margins == fittedMargins_) return;
  fittedMargins_ = margins;
  resize(outerSize_.width() - margins.left() - margins.right(),
         outerSize_.height() - margins.top() - margins.bottom());
  move(outerPosition_);
}
