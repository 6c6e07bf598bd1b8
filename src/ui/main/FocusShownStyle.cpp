/*
 * Wraps the platform style and adds the keyboard-focus state to the options of focus frames and
 * focused combo boxes, which makes the base style draw them without a preceding Tab press. Partly
 * checked boxes are painted here entirely; everything else passes through to the base style
 * unchanged.
 */
#include "FocusShownStyle.h"

#include <QPainter>
#include <QStyleOption>

namespace gobbleroo {

FocusShownStyle::FocusShownStyle() = default;

void FocusShownStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
  if (element == PE_FrameFocusRect) {
    QStyleOptionFocusRect shown;
    // The option is const, so a copy carries the extra state. The background colour exists only in
    // the focus option type and is copied separately when the caller passed one.
    shown.QStyleOption::operator=(*option);
    if (const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option)) {
      shown.backgroundColor = focus->backgroundColor;
    }
    shown.state |= State_KeyboardFocusChange;
    QProxyStyle::drawPrimitive(element, &shown, painter, widget);
    return;
  }
  if (element == PE_IndicatorCheckBox && (option->state & State_NoChange) != 0) {
    // Grey: a filled grey box with a dark bar, nothing like a tick.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0x61, 0x61, 0x61), 1));
    painter->setBrush(QColor(0xbd, 0xbd, 0xbd));
    painter->drawRoundedRect(box, 2, 2);
    const qreal inset = box.width() / 4;
    painter->setPen(QPen(QColor(0x30, 0x30, 0x30), qMax<qreal>(2, box.height() / 6)));
    painter->drawLine(QPointF(box.left() + inset, box.center().y()),
                      QPointF(box.right() - inset, box.center().y()));
    painter->restore();
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusShownStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
  if (control == CC_ComboBox && (option->state & State_HasFocus) != 0) {
    if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
      QStyleOptionComboBox shown(*combo);
      shown.state |= State_KeyboardFocusChange;
      QProxyStyle::drawComplexControl(control, &shown, painter, widget);
      // A dotted frame inside, as on the other controls, so the focus reads the same everywhere.
      QStyleOptionFocusRect focus;
      focus.QStyleOption::operator=(*option);
      focus.state |= State_KeyboardFocusChange;
      // The frame surrounds the edit field only, one pixel inside it, and leaves the arrow out.
      focus.rect =
          subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget).adjusted(1, 1, -1, -1);
      QProxyStyle::drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

}  // namespace gobbleroo
