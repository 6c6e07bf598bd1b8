#include "PictureButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Artwork.h"

namespace gobbleroo {

namespace {

bool Plain(const QKeyEvent* event) {
  return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

PictureButton::PictureButton(const QString& objectName, QWidget* parent) : QAbstractButton(parent) {
  setObjectName(objectName);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  resize(Artwork::kFaceWidth, Artwork::kFaceHeight);
}

void PictureButton::SetFace(const ImageList& faces, int index) {
  face_ = faces.Face(index);
  // The index is stored even when it is outside the list; face and caption are then empty.
  faceIndex_ = index;
  const QString caption = faces.Caption(index);
  setText(caption);
  setAccessibleName(caption);
  update();
}

void PictureButton::ReachByTab() {
  keyboardReach_ = true;
  setFocusPolicy(Qt::TabFocus);
}

QSize PictureButton::sizeHint() const {
  return {Artwork::kFaceWidth, Artwork::kFaceHeight};
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(rect(), face_);
  if (!hasFocus()) return;
  // Dark on the light face, so the focus reads on every face.
  p.setPen(QPen(QColor(0x33, 0x22, 0x00), 1, Qt::DotLine));
  p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 5, 5);
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
  if (keyboardReach_ && hasFocus() && Plain(event)) {
    if (event->key() == Qt::Key_Space) {
      QAbstractButton::keyPressEvent(event);
      return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      if (!event->isAutoRepeat()) click();
      event->accept();
      return;
    }
  }
  event->ignore();
}

void PictureButton::keyReleaseEvent(QKeyEvent* event) {
  if (keyboardReach_ && event->key() == Qt::Key_Space) {
    QAbstractButton::keyReleaseEvent(event);
    return;
  }
  event->ignore();
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QAbstractButton::mousePressEvent(event);
    return;
  }
  event->accept();
  // A second button pressed while one is held must not signal pressed again.
  if (isDown() || otherDown_) return;
  otherDown_ = true;
  emit pressed();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QAbstractButton::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  // With right and middle both held, letting go of one still leaves the other in buttons(), so
  // released waits for the last.
  if (!otherDown_ || event->buttons() != Qt::NoButton) return;
  otherDown_ = false;
  if (!isDown()) emit released();
}

}  // namespace gobbleroo
