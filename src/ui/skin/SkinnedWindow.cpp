/*
 * Builds the common frame of the program's skinned windows: fixed size, colours, font and a header
 * strip, plus helpers with which a derived window places its labels and buttons. Buttons added
 * here get their pictures later, through SetFace or the handlers of SwapFacesOf.
 */
#include "SkinnedWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "Artwork.h"
#include "core/ReportError.h"

namespace gobbleroo {

SkinnedWindow::SkinnedWindow(const Skin& skin, ErrorReporter& reporter, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), reporter_(reporter) {
  setObjectName(skin.objectName);
  setWindowTitle(skin.headerTitle);
  setWindowIcon(Artwork::WindowIcon());
  setFixedSize(skin.client);
  setFont(FormFont());
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0xff, 0xfd, 0xf2));
  colours.setColor(QPalette::WindowText, QColor(0x21, 0x21, 0x21));
  setPalette(colours);
  setAutoFillBackground(true);
  header_ =
      new HeaderBar(skin.headerTitle, skin.headerHeight, skin.headerDragLocation, reporter, this);
}

QFont SkinnedWindow::FormFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  return font;
}

QLabel* SkinnedWindow::AddLabel(const QString& name, const QRect& geometry, const QString& text,
                                bool wrap) {
  // The window owns the label as its parent. Children created before the window is shown appear
  // with it; one added later needs its own show().
  auto* label = new QLabel(text, this);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setWordWrap(wrap);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Plain text keeps QLabel from guessing at markup, so a text containing "<b>" is shown as
  // written.
  label->setTextFormat(Qt::PlainText);
  return label;
}

PictureButton* SkinnedWindow::AddButton(const QString& name, const QPoint& position) {
  auto* button = new PictureButton(name, this);
  button->move(position);
  return button;
}

void SkinnedWindow::SwapFacesOf(PictureButton* button, const ImageList& faces,
                                std::function<int()> pressed, std::function<int()> released,
                                int pressLocation, int releaseLocation) {
  // The two index functions are copied into the handlers, but faces is held by reference: the list
  // must live as long as this connection.
  connect(button, &QAbstractButton::pressed, this, [=, &faces] {
    Trap(reporter_, pressLocation, [&] { button->SetFace(faces, pressed()); });
  });
  connect(button, &QAbstractButton::released, this, [=, &faces] {
    Trap(reporter_, releaseLocation, [&] { button->SetFace(faces, released()); });
  });
}

void SkinnedWindow::showEvent(QShowEvent* event) {
  if (!placed_) {
    // Set at the first showing, so a window the user has moved comes back where it was left.
    placed_ = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame(QPoint(), size());
      // On a free area of 1920 x 1040 at the origin, a 400 x 300 window gets its top left corner
      // at (760, 370).
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  QDialog::showEvent(event);
}

}  // namespace gobbleroo

namespace gobbleroo {

void SkinnedWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  p.setPen(QColor(0x1b, 0x5e, 0x20));
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so without the
  // reduction the right and bottom lines would fall outside the window.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace gobbleroo
