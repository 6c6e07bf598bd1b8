#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

namespace gobbleroo {

// Scroll bars whose handle is darker than their track, so the part that moves reads as the
// handle: the platform style draws a light handle on a track of nearly the same colour, with the
// empty part of the track the darker one. The arrows are the platform's.
class ScrollBarStyle : public QProxyStyle {
  Q_OBJECT
 public:
  ScrollBarStyle();
  // Gives both scroll bars of area this look (one style for the whole program).
  static void Apply(QAbstractScrollArea* area);

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;

  static constexpr QRgb kTrack = 0xffededed;
  static constexpr QRgb kHandle = 0xff8d8d8d;
};

}  // namespace gobbleroo
