#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <vector>

namespace gobbleroo {

// The program's own pictures, drawn at run time so that they always carry the current captions:
// button faces, header strips, the creature and the window icon. One palette for every window.
class Artwork {
 public:
  static constexpr int kFaceWidth = 111;
  static constexpr int kFaceHeight = 23;
  static constexpr int kHeaderWidth = 700;

  // The palette: outlines and captions, text, pale yellow panels, window background.
  static QColor Deep();
  static QColor Ink();
  static QColor Pale();
  static QColor Paper();
  // The text face of the pictures, pixels high.
  static QFont TextFont(int pixels, bool bold = false);

  // "Gobbleroo 2004", shown on every header strip that carries the product's title.
  static QString ProductTitle();
  // Every picture has as many pixels as the screen shows in its logical size (sharp at any
  // scale factor); sizes below are logical.
  // A transparent picture of logical size with the screen's pixels (ratio > 0 picks another).
  static QPixmap Canvas(int width, int height, qreal ratio = 0);
  // A button face with caption; pressed draws it sunk in; warning draws the caption in red.
  static QPixmap ButtonFace(const QString& caption, bool pressed, bool warning = false);
  // A header strip 700 pixels wide: the creature's head, then title.
  static QPixmap HeaderStrip(const QString& title, int height);
  // The creature, square, at the screen's pixel ratio; ratio > 0 picks another.
  static QPixmap Creature(int size);
  static QPixmap CreatureAt(int size, qreal ratio);
  static QIcon WindowIcon();
  // base made small enough (down to 7 pixels) for text to fit in width.
  static QFont Fitted(QFont base, const QString& text, int width);

  // The start-up picture: the maker, the creature, the product's name and edition.
  static QPixmap Splash(const QSize& size);

  enum class Tool { kHelp, kTutorial, kHide, kExit };
  // A 27 x 27 toolbar picture.
  static QPixmap ToolbarIcon(Tool tool);
  // Where the tabs of a tab panel sit, left to right: left, top, width (all 29 high).
  struct TabZone {
    int left, top, width;
    QString caption;
  };
  // One font for every caption of the tabs: the largest at which each fits its tab.
  static QFont TabCaptionFont(const std::vector<TabZone>& tabs);
  // A tab panel of size with tab `selected` in front of the others; focused draws the keyboard
  // focus around its caption.
  static QPixmap TabPanel(const QSize& size, const std::vector<TabZone>& tabs, int selected,
                          bool focused = false);
};

}  // namespace gobbleroo
