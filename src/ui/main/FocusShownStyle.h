#pragma once

#include <QProxyStyle>

namespace gobbleroo {

// The application's style, except that the keyboard focus is always drawn: the platform style
// shows it only after a Tab press, so after a mouse click or a window's activation keys would go
// to a control nobody can see. A check box's third ("grey") value is drawn clearly apart from a
// tick: a grey box with a bar.
class FocusShownStyle : public QProxyStyle {
  Q_OBJECT
 public:
  FocusShownStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
};

}  // namespace gobbleroo
