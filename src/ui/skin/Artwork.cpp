#include "Artwork.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

// The pictures live in a static library: their resource must be registered by hand.
static void RegisterArtwork() {
  // The macro has to be used outside any namespace, which is why this function stands before the
  // namespace opens.
  Q_INIT_RESOURCE(gobbleroo);
}

namespace gobbleroo {

namespace {

const QColor kDeep(0x1b, 0x5e, 0x20);
const QColor kLeaf(0x43, 0xa0, 0x47);
const QColor kSun(0xff, 0xd5, 0x4f);
const QColor kCream(0xff, 0xf8, 0xe1);

QSvgRenderer& CreatureDrawing() {
  // Must come before the renderer: its constructor loads the drawing at once, and the path does
  // not exist until the resource is registered. Both statics are set up once, on the first call.
  static const bool registered = (RegisterArtwork(), true);
  static QSvgRenderer renderer(QStringLiteral(":/gobbleroo/creature.svg"));
  (void)registered;
  return renderer;
}

QFont CaptionFont(int pixelSize) {
  return Artwork::TextFont(pixelSize, true);
}

}  // namespace

QPixmap Artwork::Canvas(int w, int h, qreal ratio) {
  // As many pixels as the screen shows in the logical size, so that it stays sharp at any
  // scale; painters on it work in logical units.
  if (ratio <= 0) ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  // Rounded up so that a fractional scale loses no edge: 27 logical units at ratio 1.25 need 33.75
  // pixels and get 34.
  QPixmap picture(static_cast<int>(std::ceil(w * ratio)), static_cast<int>(std::ceil(h * ratio)));
  picture.setDevicePixelRatio(ratio);
  // A new pixmap's content is undefined until it is filled.
  picture.fill(Qt::transparent);
  return picture;
}

QColor Artwork::Deep() {
  return kDeep;
}

QColor Artwork::Ink() {
  return {0x21, 0x21, 0x21};
}

QColor Artwork::Pale() {
  return {255, 255, 192};
}

QColor Artwork::Paper() {
  return {0xff, 0xfd, 0xf2};
}

QFont Artwork::TextFont(int pixels, bool bold) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString Artwork::ProductTitle() {
  return QStringLiteral("Gobbleroo 2004");
}

QPixmap Artwork::ButtonFace(const QString& caption, bool pressed, bool warning) {
  QPixmap face = Canvas(kFaceWidth, kFaceHeight);
  const QRectF area(0, 0, kFaceWidth, kFaceHeight);
  QPainter p(&face);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body = area.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient fill(0, 0, 0, kFaceHeight);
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
  p.setPen(warning ? QColor(0xc6, 0x28, 0x28) : kDeep);
  const QRectF text = area.translated(pressed ? 1 : 0, pressed ? 1 : 0);
  p.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, caption);
  return face;
}

QPixmap Artwork::HeaderStrip(const QString& title, int height) {
  QPixmap strip = Canvas(kHeaderWidth, height);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, height);
  fill.setColorAt(0, QColor(0x66, 0xbb, 0x6a));
  fill.setColorAt(0.55, kLeaf);
  fill.setColorAt(1, kDeep);
  p.fillRect(QRectF(0, 0, kHeaderWidth, height), fill);
  p.setPen(QPen(kSun, 2));
  p.drawLine(0, height - 1, kHeaderWidth, height - 1);
  // The creature's head peeks in at the left.
  const int head = height - 4;
  CreatureDrawing().render(&p, QRectF(4, 2, head, head));
  QFont font = CaptionFont(height * 15 / 28);
  p.setFont(font);
  // The rectangle runs past the right edge, so a title that is too long is cut there, not shrunk.
  const QRectF text(head + 12, 0, kHeaderWidth, height - 1);
  // The dark copy, one unit off, goes first so that the cream title lies over its own shadow.
  p.setPen(QColor(0, 0, 0, 110));
  p.drawText(text.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, title);
  p.setPen(kCream);
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, title);
  return strip;
}

// Ratio 0 makes Canvas use the application's pixel ratio.
QPixmap Artwork::Creature(int size) {
  return CreatureAt(size, 0);
}

QPixmap Artwork::CreatureAt(int size, qreal ratio) {
  QPixmap picture = Canvas(size, size, ratio);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  CreatureDrawing().render(&p, QRectF(0, 0, size, size));
  return picture;
}

QIcon Artwork::WindowIcon() {
  QIcon icon;
  // Ratio 1 gives each pixmap exactly as many pixels as its nominal size, whatever the screen's
  // scale.
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(CreatureAt(size, 1));
  return icon;
}

// The backgrounds, text widths and frame follow size, but positions and font sizes are fixed. The
// creature reaches to 180 across and 214 down, so a smaller picture cuts it off.
QPixmap Artwork::Splash(const QSize& size) {
  QPixmap picture = Canvas(size.width(), size.height());
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(0xff, 0xfd, 0xf2));
  sky.setColorAt(1, QColor(0xff, 0xe9, 0xb0));
  p.fillRect(QRect(QPoint(), size), sky);
  QLinearGradient band(0, 0, 0, 34);
  band.setColorAt(0, QColor(0x66, 0xbb, 0x6a));
  band.setColorAt(1, kDeep);
  p.fillRect(QRect(0, 0, size.width(), 34), band);
  p.setFont(CaptionFont(13));
  p.setPen(kCream);
  p.drawText(QRect(12, 0, size.width() - 24, 34), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("Quorvane Software"));
  CreatureDrawing().render(&p, QRectF(10, 44, 170, 170));
  QFont title = CaptionFont(38);
  p.setFont(title);
  p.setPen(QColor(0, 0, 0, 60));
  const QRect name(190, 70, size.width() - 196, 60);
  p.drawText(name.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Gobbleroo"));
  p.setPen(kDeep);
  p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Gobbleroo"));
  p.setFont(CaptionFont(26));
  p.setPen(QColor(0xe0, 0x8a, 0x00));
  p.drawText(QRect(192, 124, size.width() - 196, 36), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("2004"));
  QFont edition = CaptionFont(15);
  edition.setItalic(true);
  p.setFont(edition);
  p.setPen(kDeep);
  p.drawText(QRect(194, 162, size.width() - 196, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Zestral Edition"));
  p.setPen(QPen(kDeep, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
  return picture;
}

QFont Artwork::Fitted(QFont base, const QString& text, int width) {
  // A font set in points reports a pixel size of -1. The loop needs a real one to count down from,
  // so it is estimated from the line height.
  if (base.pixelSize() <= 0) base.setPixelSize(QFontMetrics(base).height() - 2);
  // Stops at 7 pixels even if the text is still too wide, so callers cannot rely on it fitting. A
  // font that starts at 7 or below is returned as it is.
  while (base.pixelSize() > 7 && QFontMetrics(base).horizontalAdvance(text) > width) {
    base.setPixelSize(base.pixelSize() - 1);
  }
  return base;
}

QPixmap Artwork::ToolbarIcon(Tool tool) {
  QPixmap icon = Canvas(27, 27);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient ball(11, 9, 18);
  ball.setColorAt(0, QColor(0x9f, 0xe0, 0x7a));
  ball.setColorAt(1, kLeaf);
  p.setPen(QPen(kDeep, 1.5));
  p.setBrush(ball);
  p.drawEllipse(QRectF(1.5, 1.5, 24, 24));
  // The cream pen for the marks. It stays set for every tool except the book, which replaces it
  // with a thinner one.
  QPen mark(kCream, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(mark);
  p.setBrush(Qt::NoBrush);
  switch (tool) {
    case Tool::kHelp: {
      p.setFont(CaptionFont(17));
      p.drawText(QRectF(1.5, 1.5, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case Tool::kTutorial: {
      // An open book.
      QPainterPath book;
      book.moveTo(13.5, 9);
      book.cubicTo(11, 7, 8, 7, 6, 8);
      book.lineTo(6, 18);
      book.cubicTo(8, 17, 11, 17, 13.5, 19);
      book.cubicTo(16, 17, 19, 17, 21, 18);
      book.lineTo(21, 8);
      book.cubicTo(19, 7, 16, 7, 13.5, 9);
      book.lineTo(13.5, 19);
      p.setPen(QPen(kCream, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(book);
      break;
    }
    case Tool::kHide: {
      // An arrow down into the tray.
      p.drawLine(QPointF(13.5, 6.5), QPointF(13.5, 16));
      p.drawLine(QPointF(9.5, 12.5), QPointF(13.5, 16.5));
      p.drawLine(QPointF(17.5, 12.5), QPointF(13.5, 16.5));
      p.drawLine(QPointF(7.5, 20), QPointF(19.5, 20));
      break;
    }
    case Tool::kExit: {
      // The power sign.
      p.drawArc(QRectF(7.5, 7.5, 12, 12), 120 * 16, 300 * 16);
      p.drawLine(QPointF(13.5, 5.5), QPointF(13.5, 13));
      break;
    }
  }
  return icon;
}

// Each caption is fitted on its own, with 3 units spare on either side, and the smallest result
// serves all. If two captions fit at 11 and one needs 9, all are drawn at 9. No tabs gives 11.
QFont Artwork::TabCaptionFont(const std::vector<TabZone>& tabs) {
  int captionPixels = 11;
  for (const TabZone& tab : tabs) {
    captionPixels =
        std::min(captionPixels, Fitted(CaptionFont(11), tab.caption, tab.width - 6).pixelSize());
  }
  return CaptionFont(captionPixels);
}

// Painting order makes the overlap: the back tabs, then the page over their lower edges, then the
// selected tab over the page. A selected value outside the list leaves every tab at the back.
QPixmap Artwork::TabPanel(const QSize& size, const std::vector<TabZone>& tabs, int selected,
                          bool focused) {
  QPixmap panel = Canvas(size.width(), size.height());
  QPainter p(&panel);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor page(0xff, 0xfd, 0xf2);
  const int bodyTop = 32;
  const QRectF body(1.5, bodyTop + 0.5, size.width() - 3, size.height() - bodyTop - 2);
  const QFont captionFont = TabCaptionFont(tabs);
  const auto drawTab = [&](const TabZone& tab, bool front) {
    // A front tab starts 3 units higher than a back one, and both end at 33.5, one unit below the
    // page's top edge. With top at 3 the front tab begins at 0.5, just inside the picture.
    const QRectF shape(tab.left + 0.5, tab.top + (front ? -2.5 : 0.5), tab.width - 1,
                       bodyTop - tab.top + (front ? 4 : 1));
    QLinearGradient fill(0, shape.top(), 0, shape.bottom());
    fill.setColorAt(0, front ? QColor(0xff, 0xf1, 0x76) : QColor(0xc8, 0xe6, 0xc9));
    fill.setColorAt(1, front ? page : QColor(0x81, 0xc7, 0x84));
    p.setPen(QPen(kDeep, 1));
    p.setBrush(fill);
    p.drawRoundedRect(shape, 5, 5);
    p.setFont(captionFont);
    p.setPen(kDeep);
    p.drawText(shape.adjusted(0, 0, 0, -3), Qt::AlignCenter, tab.caption);
  };
  for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
    if (i != selected) drawTab(tabs[static_cast<std::size_t>(i)], false);
  }
  p.setPen(QPen(kDeep, 1));
  p.setBrush(page);
  p.drawRoundedRect(body, 4, 4);
  if (selected >= 0 && selected < static_cast<int>(tabs.size())) {
    const TabZone& tab = tabs[static_cast<std::size_t>(selected)];
    drawTab(tab, true);
    // The front tab opens into its page.
    p.fillRect(QRectF(tab.left + 1.5, bodyTop - 1, tab.width - 3, 3), page);
    if (focused) {
      p.setPen(QPen(kDeep, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      // Inset from the tab's outline so that the dotted focus line stays apart from it.
      p.drawRoundedRect(QRectF(tab.left + 3.5, tab.top + 1.5, tab.width - 7, bodyTop - tab.top - 3),
                        3, 3);
    }
  }
  return panel;
}

}  // namespace gobbleroo
