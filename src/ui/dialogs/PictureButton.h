#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include "ImageList.h"

namespace gobbleroo {

// A command button drawn as a picture. The window gives it its faces: the released face when it
// loads, the pressed face on press, the released face again on release. Its accessible name is
// the caption on its face.
class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit PictureButton(const QString& objectName, QWidget* parent);
  void SetFace(const ImageList& faces, int index);
  // The face index shown now (0: none yet).
  int FaceIndex() const { return faceIndex_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap face_;
  int faceIndex_ = 0;
};

}  // namespace gobbleroo
