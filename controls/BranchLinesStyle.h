#pragma once
// The look of a tree's branches: dotted lines joining the nodes and boxed expand buttons. The
// widget style in force (Fusion here) draws arrows and no lines, so this style hands only the
// branch indicator to Qt's built-in "Windows" style and leaves everything else as it is.
//
// That style draws the lines and boxes in the palette's Dark colour, which some palettes make
// all but the background's (33,33,33 on 36,36,36 in a dark GTK theme); the lines here take
// Dark moved toward the text colour as far as it takes to stand 3:1 against the background,
// and the + and - signs take the text colour.

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

#include <memory>

class BranchLinesStyle : public QProxyStyle {
  Q_OBJECT

public:
  // A proxy over the application's style.
  BranchLinesStyle();
  ~BranchLinesStyle() override;  // Lets go of the "Windows" style.

  // The branch indicator as the "Windows" style draws it, without the line above the very first
  // node, which leads nowhere.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  // The selection covers the node's text, not the lines beside it.
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

  // The colour of the lines and boxes over background: palette's Dark when it has a contrast
  // of at least 3:1 against it, else the first of Dark's blends with Text, in tenths, that
  // has, else Text itself.
  static QColor LineColour(const QPalette& palette, const QColor& background);
  // The contrast ratio of two colours as WCAG defines it, from 1 (equal) to 21.
  static double Contrast(const QColor& a, const QColor& b);

private:
  std::unique_ptr<QStyle> lines_;
};
