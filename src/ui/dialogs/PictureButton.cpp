/*
 * Shows a button as one fixed-size picture from an image list, with a dotted frame while it has
 * the focus; SetFace changes picture, index and caption together.
 */
#include "PictureButton.h"

#include <QPainter>

#include "Artwork.h"

namespace gobbleroo {

PictureButton::PictureButton(const QString& objectName, QWidget* parent) : QAbstractButton(parent) {
  setObjectName(objectName);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  resize(Artwork::kFaceWidth, Artwork::kFaceHeight);
}

void PictureButton::SetFace(const ImageList& faces, int index) {
  face_ = faces.Face(index);
  faceIndex_ = index;
  // paintEvent never draws this text; it and the accessible name give the picture words.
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
  p.drawPixmap(0, 0, face_);
  if (hasFocus()) {
    QPen pen(QColor(0x1b, 0x5e, 0x20), 1, Qt::DotLine);
    p.setPen(pen);
    p.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 5, 5);
  }
}

}  // namespace gobbleroo
