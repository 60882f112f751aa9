#pragma once
// The look of a tree's branches: dotted lines joining the nodes and boxed expand buttons. The
// widget style in force (Fusion here) draws arrows and no lines, so this style hands only the
// branch indicator to Qt's built-in "Windows" style and leaves everything else as it is.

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

private:
  std::unique_ptr<QStyle> lines_;
};
