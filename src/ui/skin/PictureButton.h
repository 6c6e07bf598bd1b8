#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include "ImageList.h"

namespace gobbleroo {

// A command button drawn as a picture. The window gives it its faces: the released face when it
// loads, the pressed face on press, the released face again on release. Its accessible name is
// the caption on its face.
//
// It answers the mouse only: it never takes the keyboard focus and ignores keys (they go on to
// its window), so a keystroke meant for another program can never press it. A window may make it
// reachable by Tab (never by a click): once the user has tabbed to it, it shows the focus, and
// Space or Enter clicks it. Any mouse button shows the pressed face; only the left one clicks.
class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit PictureButton(const QString& objectName, QWidget* parent);
  void SetFace(const ImageList& faces, int index);
  // Tab reaches it; Space and Enter click it while it has the focus.
  void ReachByTab();
  // The face index shown now (0: none yet).
  int FaceIndex() const { return faceIndex_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap face_;
  int faceIndex_ = 0;
  // A button other than the left one is held: the face shows it, no click follows.
  bool otherDown_ = false;
  bool keyboardReach_ = false;
};

}  // namespace gobbleroo
