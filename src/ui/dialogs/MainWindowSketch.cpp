/*
 * Paints a still picture of the program's main window, with fixed sample figures and addresses
 * instead of live data. Draw is the way in: it paints the header, toolbar, statistics and
 * creature, then the tab panel, and lets OptionsPage or ListPage fill the page inside it. The
 * helpers share one painter whose pen, brush and font carry over from one to the next, so each
 * sets what it needs before drawing. Positions are fixed pixels, and the two page functions count
 * theirs from the page's top left corner.
 */
#include "MainWindowSketch.h"

#include <QPainter>
#include <vector>

#include "ui/skin/Artwork.h"

namespace gobbleroo {

namespace {

QFont Font(int pixels, bool bold = false) {
  return Artwork::TextFont(pixels, bold);
}

// One toolbar command: its picture with the caption beneath.
void ToolbarCommand(QPainter& p, int pictureX, int captionX, Artwork::Tool tool,
                    const QString& caption) {
  p.drawPixmap(pictureX, 30, Artwork::ToolbarIcon(tool));
  p.setFont(Font(11));
  p.setPen(Artwork::Ink());
  p.drawText(QRectF(captionX, 60, 70, 14), Qt::AlignLeft | Qt::AlignVCenter, caption);
}

void StatsPanel(QPainter& p) {
  p.setFont(Font(10, true));
  p.setPen(Artwork::Ink());
  p.drawText(QPointF(4, 88), QStringLiteral("Gobbleroo Stats"));
  const QRect panel(4, 94, 213, 121);
  p.setPen(QPen(QColor(0xbd, 0xb7, 0x6b)));
  p.setBrush(Artwork::Pale());
  // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and height.
  // Shrinking it by one keeps the frame inside the 213 x 121 panel; the other boxes here do the
  // same.
  p.drawRect(panel.adjusted(0, 0, -1, -1));
  p.setFont(Font(10));
  p.setPen(Artwork::Ink());
  const char* lines[] = {"Pop-Ups Eaten: 12", "Pop-Ups Allowed: 3", "URLs Accessed: 418",
                         "Ads Blocked: 57", "New URLs: 36"};
  for (int i = 0; i < 5; ++i) {
    // The baselines are 16 pixels apart: the first is at 94 + 14 = 108 and the fifth at 108 + 64 =
    // 172, just above the slogan's area, which starts at 94 + 86 = 180.
    p.drawText(QPointF(panel.left() + 4, panel.top() + 14 + 16 * i), QLatin1String(lines[i]));
  }
  p.setFont(Font(10, true));
  p.setPen(Artwork::Deep());
  p.drawText(QRectF(panel.left() + 4, panel.top() + 86, 203, 33), Qt::TextWordWrap,
             QStringLiteral("Pop-Ups are yummy yummy in my tummy"));
}

void Tabs(QPainter& p, const QRect& panel, int selected) {
  // The order fixes the tab numbers: Options is 0, Allowed 1, Blocked 2, Notify 3 and New 4. Draw
  // and the tables in ListPage rely on the same numbers, so a tab added or moved here has to be
  // changed there too.
  const std::vector<Artwork::TabZone> tabs{{4, 6, 61, QStringLiteral("Options")},
                                           {64, 4, 79, QStringLiteral("Allowed List")},
                                           {142, 4, 81, QStringLiteral("Blocked List")},
                                           {222, 4, 69, QStringLiteral("Notify List")},
                                           {292, 4, 41, QStringLiteral("New")}};
  p.drawPixmap(panel.topLeft(), Artwork::TabPanel(panel.size(), tabs, selected));
}

void OptionsPage(QPainter& p, const QPoint& page) {
  p.setFont(Font(10));
  // Draws a label with a closed drop-down box below it. The box starts 14 pixels under top and is
  // 21 high, so one selector takes 35 pixels: the first ends at 4 + 35 = 39, clear of the second
  // at 44, which ends at 79, clear of the check boxes from 84.
  const auto selector = [&](int top, const char* label, const char* item) {
    p.setPen(Artwork::Ink());
    p.drawText(QPointF(page.x() + 4, page.y() + top + 10), QLatin1String(label));
    const QRect box(page.x() + 4, page.y() + top + 14, 209, 21);
    p.setPen(QColor(0x9e, 0x9e, 0x9e));
    p.setBrush(Qt::white);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(Artwork::Ink());
    // The text area stops 20 pixels short of the right edge, because the arrow's area begins 17
    // pixels before that edge.
    p.drawText(box.adjusted(5, 0, -20, 0), Qt::AlignVCenter, QLatin1String(item));
    p.drawText(QRect(box.right() - 17, box.top(), 16, box.height()), Qt::AlignCenter,
               QStringLiteral("\u25be"));
  };
  selector(4, "Pop-Up Blocking Mode:", "Block All Except Allowed URLs");
  selector(44, "Ad Blocking Mode:", "Block All Except Allowed URLs");
  const struct {
    int top;
    bool ticked;
    const char* caption;
  } boxes[] = {{84, true, "Run At Windows Start-Up"},
               {106, true, "Minimize To Tray On Start-Up"},
               {128, true, "Minimize To Tray On Exit"},
               {150, true, "Automatically Check For Updates"},
               {172, false, "Disable Questionable Material Notification Messages"},
               {194, false, "Disable URL Learning Mode (Notice Message Boxes)"},
               {216, false, "Disable Windows Messenger Blocking"}};
  for (const auto& box : boxes) {
    const QRect square(page.x() + 5, page.y() + box.top + 2, 12, 12);
    p.setPen(QColor(0x61, 0x61, 0x61));
    p.setBrush(Qt::white);
    p.drawRect(square);
    if (box.ticked) {
      p.setPen(QPen(Artwork::Deep(), 2));
      p.drawPolyline(QPolygonF({QPointF(square.left() + 2.5, square.top() + 6.5),
                                QPointF(square.left() + 5, square.top() + 9.5),
                                QPointF(square.left() + 10, square.top() + 2.5)}));
    }
    p.setPen(Artwork::Ink());
    p.drawText(QPointF(page.x() + 22, page.y() + box.top + 12), QLatin1String(box.caption));
  }
}

// The tab must be 1 to 4. Entry 0 in the tables only keeps the tab number usable as an index; in
// kRows it holds null pointers, which the row loop would follow.
void ListPage(QPainter& p, const QPoint& page, int tab) {
  static const char* const kTitles[] = {"", "URLs Specifically Allowed For Pop-Ups & Ads",
                                        "URLs Specifically Blocked For Pop-Ups & Ads",
                                        "URLs To Notify Before Displaying For Pop-Ups & Ads",
                                        "New URLs For You To Inspect"};
  static const char* const kRows[][5] = {
      {},
      {"http://bank.example.com/", "http://mail.example.org/", "http://news.example.net/",
       "http://shop.example.com/", "http://weather.example.org/"},
      {"http://ads.example.com/", "http://banners.example.net/", "http://clicks.example.org/",
       "http://popunder.example.com/", "http://track.example.net/"},
      {"http://casino.example.com/", "http://games.example.net/", "http://offers.example.org/", "",
       ""},
      {"http://cdn.example.net/", "http://fonts.example.com/", "http://img.example.org/",
       "http://promo.example.com/", "http://static.example.net/"}};
  p.setFont(Font(10, true));
  p.setPen(Artwork::Ink());
  p.drawText(QPointF(page.x() + 2, page.y() + 12), QLatin1String(kTitles[tab]));
  const QRect view(page.x() + 2, page.y() + 16, 319, 159);
  p.setPen(QColor(0x9e, 0x9e, 0x9e));
  p.setBrush(Qt::white);
  p.drawRect(view.adjusted(0, 0, -1, -1));
  p.fillRect(QRect(view.left() + 1, view.top() + 1, view.width() - 2, 17),
             QColor(0xee, 0xee, 0xee));
  p.setFont(Font(10));
  p.setPen(Artwork::Ink());
  p.drawText(QPointF(view.left() + 6, view.top() + 13), QStringLiteral("Allowed URLs"));
  // An empty string ends the list early: the Notify tab has three addresses, so its loop stops at
  // row 3. The row limit is tested first, so a full list is not read past its fifth entry.
  for (int row = 0; row < 5 && kRows[tab][row][0] != '\0'; ++row) {
    // Rows start 22 pixels below the view's top, clear of the 17-pixel heading band, and are 18
    // apart. The fifth starts at 22 + 72 = 94, well inside the view's 159 pixels.
    const int y = view.top() + 22 + 18 * row;
    const QRect square(view.left() + 5, y + 2, 11, 11);
    p.setPen(QColor(0x61, 0x61, 0x61));
    p.setBrush(Qt::white);
    p.drawRect(square);
    if (row == 1) {
      p.setPen(QPen(Artwork::Deep(), 2));
      p.drawPolyline(QPolygonF({QPointF(square.left() + 2, square.top() + 6),
                                QPointF(square.left() + 4.5, square.top() + 9),
                                QPointF(square.left() + 9.5, square.top() + 2)}));
    }
    p.setPen(Artwork::Ink());
    p.drawText(QPointF(view.left() + 22, y + 12), QLatin1String(kRows[tab][row]));
  }
  const auto button = [&](int x, int y, const char* caption) {
    p.drawPixmap(page.x() + x, page.y() + y, Artwork::ButtonFace(QLatin1String(caption), false));
  };
  button(2, 180, "Select All");
  button(2, 208, "Deselect All");
  button(2, 236, "Delete Selected");
  // Each tab offers moves to the lists other than its own. A null pointer ends a shorter row: the
  // Allowed tab gets two buttons, at 180 and 208, and the New tab a third at 236.
  const char* const moves[][3] = {{},
                                  {"Block URL", "Notify On URL", nullptr},
                                  {"Allow URL", "Notify On URL", nullptr},
                                  {"Allow URL", "Block URL", nullptr},
                                  {"Allow URL", "Block URL", "Notify On URL"}};
  for (int i = 0; i < 3 && moves[tab][i] != nullptr; ++i) button(210, 180 + 28 * i, moves[tab][i]);
}

}  // namespace

// The tab must be 0 to 4: whatever is not 0 goes to ListPage, which uses it as an index without
// checking it.
QPixmap MainWindowSketch::Draw(int tab) {
  QPixmap picture = Artwork::Canvas(kWidth, kHeight);
  picture.fill(Artwork::Paper());
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.drawPixmap(0, 0, Artwork::HeaderStrip(Artwork::ProductTitle(), 27));
  p.setPen(QColor(0xbd, 0xbd, 0xbd));
  p.drawLine(0, 74, kWidth, 74);
  ToolbarCommand(p, 16, 4, Artwork::Tool::kHelp, QStringLiteral("Help - F1"));
  ToolbarCommand(p, 86, 74, Artwork::Tool::kTutorial, QStringLiteral("Tutorial"));
  ToolbarCommand(p, 152, 150, Artwork::Tool::kHide, QStringLiteral("Hide"));
  ToolbarCommand(p, 214, 216, Artwork::Tool::kExit, QStringLiteral("Exit"));
  StatsPanel(p);
  const QPixmap creature = Artwork::Creature(171);
  const qreal ratio = creature.devicePixelRatio();
  // The source rectangle counts the pixmap's own pixels, so it is scaled by the device pixel
  // ratio: at ratio 2 it is 342 x 336, drawn into 171 x 168. The creature ends at 214 + 168 = 382,
  // level with the tab panel's bottom at 74 + 308.
  p.drawPixmap(QRectF(0, 214, 171, 168), creature, QRectF(0, 0, 171 * ratio, 168 * ratio));
  const QRect panel(220, 74, 340, 308);
  Tabs(p, panel, tab);
  // With the panel at (220, 74), the page starts at (226, 108), which leaves the top 34 pixels to
  // the tabs.
  const QPoint page(panel.left() + 6, panel.top() + 34);
  if (tab == 0) {
    OptionsPage(p, page);
  } else {
    ListPage(p, page, tab);
  }
  p.setPen(Artwork::Deep());
  p.setBrush(Qt::NoBrush);
  // The window's border comes last, so that nothing painted earlier covers it at the edges.
  p.drawRect(QRect(0, 0, kWidth - 1, kHeight - 1));
  return picture;
}

}  // namespace gobbleroo
