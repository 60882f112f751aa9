#pragma once
// The form of the stand-in class library: a top-level window whose stored layout gives its
// outer frame's place and size, its font and colour, and the names of its event handlers.

#include "controls/Classes.h"

#include <QByteArray>
#include <QMargins>
#include <QPalette>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

class TForm : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Left READ Left WRITE setLeft)
  Q_PROPERTY(int Top READ Top WRITE setTop)
  Q_PROPERTY(int Width READ Width WRITE setWidth)
  Q_PROPERTY(int Height READ Height WRITE setHeight)
  Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
  Q_PROPERTY(int FontHeight READ FontHeight WRITE setFontHeight)
  Q_PROPERTY(QPalette::ColorRole Color READ Color WRITE setColor)

public:
  // A form with no controls yet; its layout fills it.
  explicit TForm(QWidget* parent = nullptr);

  int Left() const { return outerPosition_.x(); }  // Screen x of the outer top-left corner.
  int Top() const { return outerPosition_.y(); }   // Screen y of the outer top-left corner.
  void setLeft(int left);                          // Moves the outer top-left corner to x.
  void setTop(int top);                            // Moves the outer top-left corner to y.
  int Width() const { return outerSize_.width(); }   // Outer width, frame included.
  int Height() const { return outerSize_.height(); } // Outer height, frame and title bar included.
  void setWidth(int width);                        // Sets the outer width.
  void setHeight(int height);                      // Sets the outer height.

  QString FontName() const;                // The font family of the form and its controls.
  void setFontName(const QString& name);   // Sets the family for the form and its controls.
  // Character height: negative for the height in pixels without internal leading, as stored.
  int FontHeight() const;
  void setFontHeight(int height);          // Sets the character height, as FontHeight gives it.

  QPalette::ColorRole Color() const { return backgroundRole(); }  // The background's palette role.
  void setColor(QPalette::ColorRole role);  // Fills the background with that palette colour.

protected:
  // Binds the event names that the layout gave the form's controls to the form's methods of
  // those names, declared Q_INVOKABLE with one TObject* parameter. Raises Exception when a
  // named method does not exist.
  void BindEvents();

  bool event(QEvent* event) override;

private:
  TNotifyEvent MethodByName(const QByteArray& name);
  void FitFrame();

  QPoint outerPosition_;
  QSize outerSize_;
  // The frame margins the client size was last fitted to; none until a window manager's frame
  // arrives, which happens only after the window is mapped.
  QMargins fittedMargins_;
};
