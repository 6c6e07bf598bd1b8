#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace gobbleroo {

// The program's own pictures, drawn at run time so that they always carry the current captions:
// button faces, header strips, the creature and the window icon. One palette for every window.
class Artwork {
 public:
  static constexpr int kFaceWidth = 111;
  static constexpr int kFaceHeight = 23;
  static constexpr int kHeaderWidth = 700;

  // "Gobbleroo 2004", shown on every header strip that carries the product's title.
  static QString ProductTitle();
  // A button face with caption; pressed draws it sunk in.
  static QPixmap ButtonFace(const QString& caption, bool pressed);
  // A header strip 700 pixels wide: the creature's head, then title.
  static QPixmap HeaderStrip(const QString& title, int height);
  // The creature, square.
  static QPixmap Creature(int size);
  static QIcon WindowIcon();
};

}  // namespace gobbleroo
