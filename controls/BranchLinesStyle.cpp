#include "controls/BranchLinesStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTreeView>

namespace {

// Half the side of the "Windows" style's expand box.
constexpr int kHalfBox = 4;

bool IsFirstNode(const QStyleOption& option, const QWidget* widget) {
  const auto* view = qobject_cast<const QTreeView*>(widget);
  if (!view) return false;
  const QModelIndex index = view->indexAt(option.rect.center());
  return index.isValid() && index.row() == 0 && !index.parent().isValid();
}

}  // namespace

BranchLinesStyle::BranchLinesStyle() : lines_(QStyleFactory::create(QStringLiteral("Windows"))) {}

BranchLinesStyle::~BranchLinesStyle() = default;

void BranchLinesStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
  if (element != PE_IndicatorBranch || !lines_ || !option) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  painter->save();
  if (IsFirstNode(*option, widget)) {
    const int top = option->rect.center().y() - ((option->state & State_Children) ? kHalfBox : 0);
    painter->setClipRect(QRect(option->rect.left(), top, option->rect.width(), option->rect.bottom() - top + 1),
                         Qt::IntersectClip);
  }
  lines_->drawPrimitive(element, option, painter, widget);
  painter->restore();
}

int BranchLinesStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const {
  if (hint == SH_ItemView_ShowDecorationSelected) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}
