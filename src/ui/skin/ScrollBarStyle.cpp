#include "ScrollBarStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace gobbleroo {

ScrollBarStyle::ScrollBarStyle() = default;

void ScrollBarStyle::Apply(QAbstractScrollArea* area) {
  // Made once and kept by the application, which outlives every window.
  static ScrollBarStyle* style = [] {
    auto* made = new ScrollBarStyle();
    made->setParent(qApp);
    return made;
  }();
  area->verticalScrollBar()->setStyle(style);
  area->horizontalScrollBar()->setStyle(style);
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || bar == nullptr) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  painter->save();
  painter->fillRect(subControlRect(CC_ScrollBar, bar, SC_ScrollBarGroove, widget), QColor(kTrack));
  QStyleOptionSlider arrows(*bar);
  arrows.subControls &= SC_ScrollBarAddLine | SC_ScrollBarSubLine;
  QProxyStyle::drawComplexControl(control, &arrows, painter, widget);
  const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
  if (bar->maximum > bar->minimum && handle.isValid()) {
    QColor fill(kHandle);
    const bool onHandle = (bar->activeSubControls & SC_ScrollBarSlider) != 0;
    if (onHandle && (bar->state & State_Sunken)) {
      fill = fill.darker(140);
    } else if (onHandle && (bar->state & State_MouseOver)) {
      fill = fill.darker(115);
    }
    const bool vertical = bar->orientation == Qt::Vertical;
    const QRectF body = QRectF(handle).adjusted(vertical ? 2.5 : 1.5, vertical ? 1.5 : 2.5,
                                                vertical ? -2.5 : -1.5, vertical ? -1.5 : -2.5);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(fill.darker(130), 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(body, 3, 3);
  }
  painter->restore();
}

}  // namespace gobbleroo
