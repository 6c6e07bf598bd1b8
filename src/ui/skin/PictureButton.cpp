/*
 * Shows one picture from an image list and leaves the choice of picture to its owner, who reacts
 * to the pressed and released signals. The left button takes the normal QAbstractButton path;
 * other buttons are tracked in otherDown_ and raise the same two signals without a click.
 */
#include "PictureButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Artwork.h"

namespace gobbleroo {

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

QSize PictureButton::sizeHint() const {
  return {Artwork::kFaceWidth, Artwork::kFaceHeight};
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(rect(), face_);
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
  event->ignore();
}

void PictureButton::keyReleaseEvent(QKeyEvent* event) {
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
