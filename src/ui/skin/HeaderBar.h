#pragma once

#include <QLabel>
#include <QPoint>

#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// The picture strip across the top of a skinned window, standing in for its title bar: dragging
// it with the left mouse button alone moves the window.
class HeaderBar : public QLabel {
  Q_OBJECT
 public:
  // dragLocation: the window's code for failures of the drag.
  HeaderBar(const QString& title, int height, int dragLocation, ErrorReporter& reporter,
            QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ErrorReporter& reporter_;
  int dragLocation_;
  // A drag the window manager does not take over is done by hand from these.
  bool manualMove_ = false;
  bool systemMove_ = false;
  QPoint pressGlobal_;
  QPoint windowAtPress_;
};

}  // namespace gobbleroo
