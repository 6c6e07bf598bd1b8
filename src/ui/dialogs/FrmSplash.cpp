#include "FrmSplash.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui/skin/Artwork.h"
#include "ui/skin/SkinnedWindow.h"

namespace gobbleroo {

FrmSplash::FrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmSplash"));
  setWindowTitle(Artwork::ProductTitle());
  setWindowIcon(Artwork::WindowIcon());
  setFixedSize(450, 250);
  auto* picture = new QLabel(this);
  picture->setPixmap(Artwork::Splash(size()));
  picture->setGeometry(rect());
  lblStatus_ = new QLabel(QStringLiteral("Loading..."), this);
  lblStatus_->setObjectName(QStringLiteral("lblStatus"));
  // Where the status line was drawn, but inside the window's frame (its last row is 249): at 17
  // pixels high it would hang over the bottom edge. Centred under the product's name.
  lblStatus_->setGeometry(152, 234, 295, 15);
  lblStatus_->setAlignment(Qt::AlignCenter);
  lblStatus_->setFont(SkinnedWindow::FormFont());
  tmrInitializeApp_.setObjectName(QStringLiteral("tmrInitializeApp"));
  tmrInitializeApp_.setInterval(1000);
  tmrInitializeApp_.setSingleShot(true);
}

void FrmSplash::SetStatus(const QString& text) {
  lblStatus_->setText(text);
}

void FrmSplash::showEvent(QShowEvent* event) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The available area leaves out taskbars and docks. With 1920 x 1040 at the origin its centre
    // is (959, 519), which puts the window's corner at (735, 395).
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  // The timer starts counting when the window first opens, and fires once.
  if (!armed_) {
    armed_ = true;
    tmrInitializeApp_.start();
  }
  QWidget::showEvent(event);
}

}  // namespace gobbleroo
