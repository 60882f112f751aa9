/*
 * Draws a tree's branch indicators through a separate "Windows" style and passes other primitives
 * to the proxied style. For each branch cell, drawPrimitive picks a line colour that is readable
 * on the view's Base colour, puts it in a copy of the option and, for the tree's first node, clips
 * away the line above. The colour search relies on the luminance and contrast helpers. Painter
 * changes are undone before returning.
 */
#include "controls/BranchLinesStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

// Half the side of the "Windows" style's expand box.
constexpr int kHalfBox = 4;

// Hit-tests the cell's centre, since the option carries no model index; a widget that is null or
// not a QTreeView gives false.
bool IsFirstNode(const QStyleOption& option, const QWidget* widget) {
  const auto* view = qobject_cast<const QTreeView*>(widget);
  if (!view) return false;
  const QModelIndex index = view->indexAt(option.rect.center());
  return index.isValid() && index.row() == 0 && !index.parent().isValid();
}

// The relative luminance of a colour as WCAG defines it.
double Luminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

QColor Blend(const QColor& from, const QColor& to, double share) {
  return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// The lowest contrast that a line drawn on the tree's background must have.
constexpr double kLineContrast = 3.0;

}  // namespace

double BranchLinesStyle::Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tries shares 0.0 to 1.0 of Text and stops at the first that passes. With Dark 33, white Text and
// background 36 (all greys), share 0.3 reaches only about 2.6, so 0.4 wins: grey 122, about 3.6.
QColor BranchLinesStyle::LineColour(const QPalette& palette, const QColor& background) {
  const QColor dark = palette.color(QPalette::Dark);
  const QColor text = palette.color(QPalette::Text);
  for (int tenths = 0; tenths <= 10; ++tenths) {
    const QColor line = Blend(dark, text, tenths / 10.0);
    if (Contrast(line, background) >= kLineContrast) return line;
  }
  return text;
}

BranchLinesStyle::BranchLinesStyle() : lines_(QStyleFactory::create(QStringLiteral("Windows"))) {}

BranchLinesStyle::~BranchLinesStyle() = default;

void BranchLinesStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
  // The factory returns null when it has no such style; branches then fall back to the proxied
  // style.
  if (element != PE_IndicatorBranch || !lines_ || !option) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  painter->save();
  // The view paints the branches on its viewport, whose background is the palette's Base.
  QStyleOption branch(*option);
  const QColor background = option->palette.color(QPalette::Base);
  branch.palette.setColor(QPalette::Dark, LineColour(option->palette, background));
  painter->setPen(option->palette.color(QPalette::Text));
  if (IsFirstNode(*option, widget)) {
    // Keeps the whole box when there are children. In a cell with y from 0 to 19 the centre is 9,
    // so the clip starts at 5, or at 9 for a leaf; bottom() is inclusive, hence the + 1.
    const int top = option->rect.center().y() - ((option->state & State_Children) ? kHalfBox : 0);
    painter->setClipRect(QRect(option->rect.left(), top, option->rect.width(), option->rect.bottom() - top + 1),
                         Qt::IntersectClip);
  }
  lines_->drawPrimitive(element, &branch, painter, widget);
  painter->restore();
}

int BranchLinesStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const {
  if (hint == SH_ItemView_ShowDecorationSelected) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}
