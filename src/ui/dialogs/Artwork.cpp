/*
 * Paints the pictures in memory with QPainter and returns them as pixmaps. The creature comes from
 * one SVG drawing, loaded on first use and shared by the header strips, the plain creature picture
 * and the icon. Faces and strips share the palette colours and the caption font. QPixmap needs a
 * running QGuiApplication, so none of the painting may happen before one exists.
 */
#include "Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

// The pictures live in a static library: their resource must be registered by hand.
static void RegisterArtwork() {
  // The macro declares a function of its own and cannot be used inside a namespace, hence this
  // helper at global scope.
  Q_INIT_RESOURCE(gobbleroo);
}

namespace gobbleroo {

namespace {

const QColor kDeep(0x1b, 0x5e, 0x20);
const QColor kLeaf(0x43, 0xa0, 0x47);
const QColor kSun(0xff, 0xd5, 0x4f);
const QColor kCream(0xff, 0xf8, 0xe1);

QSvgRenderer& CreatureDrawing() {
  // Local statics are set up in order, once: the comma expression registers the resource before
  // the renderer below looks up its path. Swapped, the drawing would not be found.
  static const bool registered = (RegisterArtwork(), true);
  static QSvgRenderer renderer(QStringLiteral(":/gobbleroo/creature.svg"));
  (void)registered;
  return renderer;
}

QFont CaptionFont(int pixelSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(true);
  return font;
}

}  // namespace

QString Artwork::ProductTitle() {
  return QStringLiteral("Gobbleroo 2004");
}

QPixmap Artwork::ButtonFace(const QString& caption, bool pressed) {
  QPixmap face(kFaceWidth, kFaceHeight);
  face.fill(Qt::transparent);
  QPainter p(&face);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the outline on pixels: a 111 by 23 face gets a body of 110 by 22
  // starting at (0.5, 0.5).
  const QRectF body = QRectF(face.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient fill(0, 0, 0, kFaceHeight);
  // Pressed turns the light round: the darker tone is at the top instead of the bottom.
  if (pressed) {
    fill.setColorAt(0, QColor(0xe0, 0x9a, 0x00));
    fill.setColorAt(1, QColor(0xff, 0xc1, 0x07));
  } else {
    fill.setColorAt(0, QColor(0xff, 0xf1, 0x76));
    fill.setColorAt(0.5, kSun);
    fill.setColorAt(1, QColor(0xff, 0xa0, 0x00));
  }
  p.setPen(QPen(kDeep, 1.2));
  p.setBrush(fill);
  p.drawRoundedRect(body, 7, 7);
  if (pressed) {
    // A shadow along the top edge: the face looks pushed in.
    p.setPen(QPen(QColor(0, 0, 0, 90), 2));
    p.drawLine(QPointF(6, 2.5), QPointF(kFaceWidth - 6, 2.5));
  } else {
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.5));
    p.drawLine(QPointF(7, 2.5), QPointF(kFaceWidth - 7, 2.5));
  }
  p.setFont(CaptionFont(12));
  p.setPen(kDeep);
  // The caption moves one pixel right and down with the pressed face.
  const QRectF text = QRectF(face.rect()).translated(pressed ? 1 : 0, pressed ? 1 : 0);
  p.drawText(text, Qt::AlignCenter, caption);
  return face;
}

QPixmap Artwork::HeaderStrip(const QString& title, int height) {
  QPixmap strip(kHeaderWidth, height);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, height);
  fill.setColorAt(0, QColor(0x66, 0xbb, 0x6a));
  fill.setColorAt(0.55, kLeaf);
  fill.setColorAt(1, kDeep);
  p.fillRect(strip.rect(), fill);
  p.setPen(QPen(kSun, 2));
  p.drawLine(0, height - 1, kHeaderWidth, height - 1);
  // The creature's head peeks in at the left.
  const int head = height - 4;
  // The head leaves two pixels free above and below: a strip 28 high gives a head of 24, and the
  // title starts at x = 36.
  CreatureDrawing().render(&p, QRectF(4, 2, head, head));
  // Multiplying before the integer division keeps the size in proportion: 28 gives 15 pixels,
  // whereas 15 / 28 alone would be 0.
  QFont font = CaptionFont(height * 15 / 28);
  p.setFont(font);
  const QRectF text(head + 12, 0, kHeaderWidth, height - 1);
  p.setPen(QColor(0, 0, 0, 110));
  // The dark copy, one pixel off, must come first so that the cream title lies over its own
  // shadow.
  p.drawText(text.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, title);
  p.setPen(kCream);
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, title);
  return strip;
}

QPixmap Artwork::Creature(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  CreatureDrawing().render(&p, QRectF(0, 0, size, size));
  return picture;
}

QIcon Artwork::WindowIcon() {
  QIcon icon;
  // Rendering the drawing anew at each size keeps small icons sharper than scaling one picture
  // down.
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(Creature(size));
  return icon;
}

}  // namespace gobbleroo
