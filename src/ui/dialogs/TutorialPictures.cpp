/*
 * Paints the tutorial's pages as finished pixmaps. Page looks up the layout and text for a page
 * number, draws a welcome scene, a main window picture or a grabbed message dialog, then dims all
 * but the part in question and places the explanation box where it hides little of it. Focus
 * rectangles are kept in the coordinates of the pictured window and scaled to the page only while
 * drawing. The main window picture comes from a replaceable function, and the message dialog is
 * built on first use and kept for later pages.
 */
#include "TutorialPictures.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "FrmMessages.h"
#include "MainWindowSketch.h"
#include "core/policy/KeywordPrompts.h"
#include "core/policy/NavigationScreening.h"
#include "ui/skin/Artwork.h"

namespace gobbleroo {

namespace {

const QColor kSun(0xff, 0xc1, 0x07);

constexpr int kMargin = 8;
constexpr int kBoxWidth = 214;
// Side of the creature's head in the explanation box. The text indent and the smallest box height
// are both derived from it, so a larger head also needs no change there.
constexpr int kHead = 30;

QFont Font(int pixels, bool bold = false) {
  return Artwork::TextFont(pixels, bold);
}

// Turns window coordinates into page coordinates. With the 559 wide main window on a 421 wide page
// the scale is about 0.753, so the statistics panel (4, 80, 213, 135) becomes roughly (3, 60, 160,
// 102).
QRectF Scaled(const QRect& rect, double scale) {
  return {rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale};
}

// Gives the point of rect nearest to point; a point already inside comes back unchanged.
// std::clamp needs left <= right and top <= bottom, so rect must not have a negative size.
QPointF Clamp(const QPointF& point, const QRectF& rect) {
  return {std::clamp(point.x(), rect.left(), rect.right()),
          std::clamp(point.y(), rect.top(), rect.bottom())};
}

// The shared area, used to compare places for the explanation box. Rectangles that are apart or
// only touch give 0.
double Overlap(const QRectF& a, const QRectF& b) {
  const QRectF both = a.intersected(b);
  return both.isEmpty() ? 0 : both.width() * both.height();
}

// Dims everything but focus and rings it, so the eye finds the part the page is about.
void Spotlight(QPainter& p, const QRectF& focus) {
  // The dimming is one path with a hole in it, so the focus itself is never painted over. Hole and
  // ring use the same rectangle, 3 pixels larger than focus on each side, which keeps the ring off
  // the part it points out.
  QPainterPath outside;
  outside.addRect(QRectF(0, 0, TutorialPictures::kWidth, TutorialPictures::kHeight));
  QPainterPath hole;
  hole.addRoundedRect(focus.adjusted(-3, -3, 3, 3), 5, 5);
  p.fillPath(outside.subtracted(hole), QColor(0, 0, 0, 80));
  p.setPen(QPen(kSun, 2.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(focus.adjusted(-3, -3, 3, 3), 5, 5);
}

// The creature's explanation: its head, the text and the page number in a pale yellow box.
void ExplanationBox(QPainter& p, const QRectF& box, const QString& text, int page) {
  p.setPen(QPen(Artwork::Deep(), 2));
  p.setBrush(Artwork::Pale());
  p.drawRoundedRect(box, 8, 8);
  p.drawPixmap(QPointF(box.left() + 6, box.top() + 6), Artwork::Creature(kHead));
  p.setFont(Font(11));
  p.setPen(Artwork::Ink());
  // These insets must agree with BoxSize. Left 42 and right 8 leave width - 50 for the text, the
  // same width that BoxSize measures with; if only one of them changes, lines wrap differently and
  // the text can run out of its box. The 18 pixels at the bottom are kept for the page number.
  p.drawText(box.adjusted(kHead + 12, 6, -8, -18), Qt::TextWordWrap, text);
  p.setFont(Font(9, true));
  p.setPen(Artwork::Deep());
  p.drawText(box.adjusted(0, 0, -8, -4), Qt::AlignRight | Qt::AlignBottom,
             QStringLiteral("Page %1 of %2").arg(page).arg(TutorialPictures::kPages));
}

// Measures the wrapped text in the font ExplanationBox draws with and adds 30 pixels for the
// insets and the page number. A box 214 wide measures at 164. Short text still gets a height of
// 60, so that the head fits. The 1000 is only generous room to wrap in; the measured height is
// what counts.
QSizeF BoxSize(const QString& text, double width) {
  const QFontMetrics metrics(Font(11));
  const QRect bounds = metrics.boundingRect(QRect(0, 0, static_cast<int>(width) - kHead - 20, 1000),
                                            Qt::TextWordWrap, text);
  return {width, std::max<double>(bounds.height(), kHead) + 30};
}

// The tray at the bottom of a desktop, with the creature's icon and a hint for the double-click.
QRectF Tray(QPainter& p) {
  // The bar covers the lowest 30 pixels of the page, from y 258 to 288, and Page keeps the
  // explanation box above it. The returned icon rectangle, 20 x 20 at (329, 263), becomes the
  // page's focus.
  const QRectF bar(0, TutorialPictures::kHeight - 30, TutorialPictures::kWidth, 30);
  QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
  fill.setColorAt(0, QColor(0x45, 0x5a, 0x64));
  fill.setColorAt(1, QColor(0x26, 0x32, 0x38));
  p.fillRect(bar, fill);
  p.setFont(Font(11, true));
  p.setPen(Qt::white);
  p.drawText(bar.adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("12:04"));
  const QRectF icon(bar.right() - 92, bar.top() + 5, 20, 20);
  p.drawPixmap(icon.topLeft(), Artwork::Creature(20));
  p.setPen(QColor(0xb0, 0xbe, 0xc5));
  p.setBrush(QColor(0xb0, 0xbe, 0xc5));
  p.drawEllipse(QRectF(bar.right() - 64, bar.top() + 9, 12, 12));
  return icon;
}

}  // namespace

TutorialPictures::TutorialPictures(ErrorReporter& reporter, HelpOpener& help)
    : reporter_(reporter), help_(help), mainWindow_(&MainWindowSketch::Draw) {}

// Defined here because the header only declares FrmMessages, and unique_ptr needs the complete
// type to delete it.
TutorialPictures::~TutorialPictures() = default;

// An empty function is accepted: Page then draws no window picture and uses a scale of 1.
void TutorialPictures::SetMainWindowPicture(MainWindowPicture source) {
  mainWindow_ = std::move(source);
}

QString TutorialPictures::Explanation(int page) {
  // Entry n - 1 belongs to page n. The order must match the cases in LayoutOf, or a text would be
  // shown beside the wrong part of the window.
  static const char* const kTexts[kPages] = {
      "Hi, I'm Gobbleroo! I eat pop-ups and banner ads so that you never have to look at them. "
      "This short tour shows you around. Click the Next button to continue.",
      "This is my options screen. Across the top is the toolbar: Help, Tutorial, Hide and Exit. "
      "On the left is my yellow statistics panel, on the right the tabs with my options and "
      "lists.",
      "My statistics panel counts what happened since I started: pop-ups eaten and allowed, "
      "addresses your browser reached, ads blocked and new addresses. Every five seconds I also "
      "tell you how I feel.",
      "The tabs: Options, then my Allowed, Blocked and Notify lists, and New, where every "
      "address I met today that is on no list yet waits for you.",
      "Pop-up blocking mode. I can block every pop-up except those of your allowed sites, block "
      "only the sites on my blocked list, or block none at all. Hold Control while you click to "
      "let one through.",
      "Ad blocking mode. I can refuse the banners and pages of every site on my blocked list, "
      "or let every ad through.",
      "Run at start-up. Ticked, I start with your desktop session and go straight to work. "
      "Untick it and I stay asleep until you start me yourself.",
      "Minimize to the tray. Ticked for start-up, I start hidden in the tray. Ticked for exit, "
      "the Exit button only sends me to the tray.",
      "Automatic updates. Ticked, I look for a newer version of myself at every start and "
      "fetch fresh lists of ad words and naughty words.",
      "Questionable material. Tick this and I stop warning you about addresses that look like "
      "adult sites.",
      "URL learning mode. Tick this and I stop asking you about addresses that look like ad "
      "servers.",
      "Messenger blocking. This one comes from Windows, where a messenger service popped grey "
      "boxes onto the desktop. Linux has no such service.",
      "The Allowed list holds the sites you always want to see. I never eat their pop-ups and "
      "never refuse their pages.",
      "Tick the addresses you want to change, then use the buttons: select or deselect them "
      "all, delete them, or move them to the Blocked or Notify list.",
      "The Blocked list: I eat every pop-up and refuse every banner and page from these sites. "
      "Tick one and click Allow URL to let it back in.",
      "The Notify list: before I show one of these sites, I ask you what to do with it.",
      "The New list shows every site your browser reached today that is on no list, many of "
      "them loaded in the background. Sort them into your lists and I learn.",
      "Click Hide and I hide in the tray, but I keep working. Double-click my icon in the tray "
      "to bring me back.",
      "When you visit a site on your Notify list I ask first. Allow Display lets it in for "
      "good, Ok lets it in this once, Block URL blocks it from now on.",
      "In learning mode, when an address looks like an ad server, I ask you: allow it, block "
      "it, or have me ask you again each time.",
  };
  // Other numbers give an empty string here, whereas Page moves them to the nearest valid page
  // first.
  if (page < 1 || page > kPages) return {};
  return QString::fromUtf8(kTexts[page - 1]);
}

TutorialPictures::Layout TutorialPictures::LayoutOf(int page) {
  // Parts of the main window, in its client coordinates.
  const QRect stats(4, 80, 213, 135);
  // Options are given relative to the top of the tab page, which FrmMain puts at y 108: body 76,
  // tab panel -2, page 34. So option(2, 38) for page 5 is the strip (228, 110, 321, 38). These
  // rectangles are copies of the window's geometry and must be changed along with it.
  const QRect tabs(222, 78, 336, 34);
  const auto option = [](int top, int height) { return QRect(228, 108 + top, 321, height); };
  const QRect listView(228, 124, 319, 159);
  const QRect listButtons(228, 288, 321, 83);
  const QRect hide(146, 28, 44, 46);
  switch (page) {
    case 1:
      return {Scene::kWelcome, 0, {}};
    case 2:
      return {Scene::kMainWindow, 0, {}};
    case 3:
      return {Scene::kMainWindow, 0, stats};
    case 4:
      return {Scene::kMainWindow, 0, tabs};
    case 5:
      return {Scene::kMainWindow, 0, option(2, 38)};
    case 6:
      return {Scene::kMainWindow, 0, option(42, 38)};
    case 7:
      return {Scene::kMainWindow, 0, option(84, 17)};
    case 8:
      return {Scene::kMainWindow, 0, option(106, 39)};
    case 9:
      return {Scene::kMainWindow, 0, option(150, 17)};
    case 10:
      return {Scene::kMainWindow, 0, option(172, 17)};
    case 11:
      return {Scene::kMainWindow, 0, option(194, 17)};
    case 12:
      return {Scene::kMainWindow, 0, option(216, 17)};
    case 13:
      return {Scene::kMainWindow, 1, listView};
    case 14:
      return {Scene::kMainWindow, 1, listButtons};
    case 15:
      return {Scene::kMainWindow, 2, listView};
    case 16:
      return {Scene::kMainWindow, 3, listView};
    case 17:
      return {Scene::kMainWindow, 4, listView};
    case 18:
      // The focus here is the Hide button. Page rings it first and then moves the focus to the
      // tray icon.
      return {Scene::kTray, 0, hide};
    case 19:
      return {Scene::kNotifyQuestion, 0, {}};
    // Page 20. Page clamps its argument, so no other number arrives here from it.
    default:
      return {Scene::kLearnQuestion, 0, {}};
  }
}

QPixmap TutorialPictures::Dialog(Scene scene) {
  // A dialog of our own that is never shown, so that nobody's question is disturbed.
  if (!dialog_) dialog_ = std::make_unique<FrmMessages>(reporter_, help_, false);
  if (scene == Scene::kNotifyQuestion) {
    dialog_->DisplayNotify(
        QString::fromStdString(NavigationScreening::NotifyMessage("http://offers.example.com/")));
  } else {
    dialog_->DisplayLearn(
        QString::fromStdString(KeywordPrompts::LearnMessage("http://adserver.example.net/")));
  }
  // grab renders the widget without showing it. The one dialog serves both questions, so its text
  // has to be set before each grab.
  return dialog_->grab();
}

QPixmap TutorialPictures::Page(int page) {
  page = std::clamp(page, 1, kPages);
  const Layout layout = LayoutOf(page);
  QPixmap picture = Artwork::Canvas(kWidth, kHeight);
  picture.fill(Artwork::Paper());
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QString text = Explanation(page);
  QRectF focus;
  // A scene that leaves box empty has it placed in a corner further down; the welcome and question
  // scenes set it themselves.
  QRectF box;
  switch (layout.scene) {
    case Scene::kWelcome: {
      QLinearGradient sky(0, 0, 0, kHeight);
      sky.setColorAt(0, QColor(0xe8, 0xf5, 0xe9));
      sky.setColorAt(1, QColor(0xa5, 0xd6, 0xa7));
      p.fillRect(QRectF(0, 0, kWidth, kHeight), sky);
      p.drawPixmap(QPointF(6, 92), Artwork::Creature(190));
      p.setFont(Font(22, true));
      p.setPen(Artwork::Deep());
      p.drawText(QRectF(0, 18, kWidth, 32), Qt::AlignCenter, QStringLiteral("Welcome to"));
      p.drawText(QRectF(0, 48, kWidth, 32), Qt::AlignCenter, Artwork::ProductTitle() + "!");
      // A box 200 wide starts at x 213 (421 - 200 - 8), to the right of the creature, which is
      // drawn from x 6 at size 190.
      const QSizeF size = BoxSize(text, kBoxWidth - 14);
      box = QRectF(QPointF(kWidth - size.width() - kMargin, 104), size);
      break;
    }
    case Scene::kMainWindow:
    case Scene::kTray: {
      const QPixmap shot = mainWindow_ ? mainWindow_(layout.tab) : QPixmap();
      // The logical size is used because a picture from a high-density screen has more pixels than
      // units, while the focus is in units. The source rectangle below is shot.rect(), in pixels,
      // so that the whole picture is drawn.
      const QSizeF logical = shot.deviceIndependentSize();
      // A null picture has width 0, so the division is skipped. For 559 x 382 the scaled height is
      // about 287.7, which just fits the page.
      const double scale = shot.isNull() ? 1.0 : kWidth / logical.width();
      if (!shot.isNull()) {
        p.drawPixmap(QRectF(0, 0, kWidth, logical.height() * scale), shot, QRectF(shot.rect()));
      }
      focus = Scaled(layout.focus, scale);
      if (layout.scene == Scene::kTray) {
        // The tray is painted after the first dimming and ring. Its icon then becomes the focus,
        // so the common code below rings it too and aims the connecting line at it.
        Spotlight(p, focus);
        focus = Tray(p);
      }
      break;
    }
    case Scene::kNotifyQuestion:
    case Scene::kLearnQuestion: {
      const QPixmap shot = Dialog(layout.scene);
      const QSizeF logical = shot.deviceIndependentSize();
      const double scale = (kWidth - 2 * kMargin) / logical.width();
      p.drawPixmap(QRectF(kMargin, kMargin, kWidth - 2 * kMargin, logical.height() * scale), shot,
                   QRectF(shot.rect()));
      // The buttons are what the page is about.
      focus = QRectF(kMargin + 172 * scale, kMargin + 168 * scale, 388 * scale, 27 * scale);
      const QSizeF size = BoxSize(text, kWidth - 2 * kMargin);
      box = QRectF(QPointF(kMargin, kHeight - size.height() - kMargin), size);
      break;
    }
  }
  // Welcome and the general main window page have no focus and stay undimmed.
  if (!focus.isEmpty()) Spotlight(p, focus);
  if (box.isEmpty()) {
    // The corner that hides least of what the page is about.
    const QSizeF size = BoxSize(text, kBoxWidth);
    const double right = kWidth - size.width() - kMargin;
    const double bottom =
        kHeight - size.height() - kMargin - (layout.scene == Scene::kTray ? 30 : 0);
    // Listed in order of preference. Only a strictly smaller overlap replaces the current choice,
    // so ties keep the earlier corner, and a page without a focus gets the bottom right. On page 3
    // the scaled statistics panel ends near x 163 and the box starts at 199, so the first corner
    // already hides nothing and stays.
    const QPointF corners[] = {
        {right, bottom}, {kMargin, bottom}, {right, kMargin + 24.0}, {kMargin, kMargin + 24.0}};
    box = QRectF(corners[0], size);
    for (const QPointF& corner : corners) {
      const QRectF candidate(corner, size);
      if (Overlap(candidate, focus) < Overlap(box, focus)) box = candidate;
    }
  }
  if (!focus.isEmpty() && !box.intersects(focus)) {
    p.setPen(QPen(kSun, 2.5));
    // The line runs from the point of the box nearest the focus to the point of the ringed area
    // nearest the box. It is left out when the two overlap, as there is no gap to bridge.
    const QPointF from = Clamp(focus.center(), box);
    const QPointF to = Clamp(box.center(), focus.adjusted(-3, -3, 3, 3));
    p.drawLine(from, to);
    p.setBrush(kSun);
    p.drawEllipse(to, 3.5, 3.5);
  }
  // Drawn last, so that neither the dimming nor the connecting line covers the text.
  ExplanationBox(p, box, text, page);
  return picture;
}

}  // namespace gobbleroo
