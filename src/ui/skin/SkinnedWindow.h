#pragma once

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <functional>

#include "HeaderBar.h"
#include "ImageList.h"
#include "PictureButton.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// A window without the system's title bar: a header strip that drags it, a fixed client area,
// centred on the screen when first shown, hidden (never destroyed) when closed, and reused.
class SkinnedWindow : public QDialog {
  Q_OBJECT
 public:
  struct Skin {
    QString objectName;
    QString headerTitle;
    int headerHeight = 28;
    int headerDragLocation = 0;
    QSize client;
  };
  SkinnedWindow(const Skin& skin, ErrorReporter& reporter, QWidget* parent = nullptr);

  HeaderBar* Header() const { return header_; }
  // The label font of the forms ("MS Sans Serif" 8 pt; fontconfig picks the nearest match).
  static QFont FormFont();

 protected:
  // A label at x, y of width x height, word-wrapped when wrap.
  QLabel* AddLabel(const QString& name, const QRect& geometry, const QString& text, bool wrap);
  PictureButton* AddButton(const QString& name, const QPoint& position);
  // Gives button its pressed face on a press and its released face on a release, reporting
  // failures with the two codes. The faces are asked for at each press and release.
  void SwapFacesOf(PictureButton* button, const ImageList& faces, std::function<int()> pressed,
                   std::function<int()> released, int pressLocation, int releaseLocation);
  void showEvent(QShowEvent* event) override;
  // A thin frame in the header's colour finishes the borderless window.
  void paintEvent(QPaintEvent* event) override;
  ErrorReporter& reporter_;

 private:
  HeaderBar* header_;
  bool placed_ = false;
};

}  // namespace gobbleroo
