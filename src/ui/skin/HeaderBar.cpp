/*
 * Moves the whole window while its header strip is dragged. A press stores where the mouse and the
 * window were and clears the drag mode; the first left-only move then chooses between a system
 * move and a manual one, and a release clears the mode again.
 */
#include "HeaderBar.h"

#include <QMouseEvent>
#include <QWindow>

#include "Artwork.h"
#include "core/ReportError.h"

namespace gobbleroo {

HeaderBar::HeaderBar(const QString& title, int height, int dragLocation, ErrorReporter& reporter,
                     QWidget* parent)
    : QLabel(parent), reporter_(reporter), dragLocation_(dragLocation) {
  setObjectName(QStringLiteral("pictHeaderBar"));
  setPixmap(Artwork::HeaderStrip(title, height));
  setAccessibleName(title);
  setToolTip(QStringLiteral("Click here and drag to move this window"));
  setGeometry(0, 0, Artwork::kHeaderWidth, height);
  setCursor(Qt::SizeAllCursor);
}

void HeaderBar::mousePressEvent(QMouseEvent* event) {
  pressGlobal_ = event->globalPosition().toPoint();
  windowAtPress_ = window()->pos();
  manualMove_ = false;
  systemMove_ = false;
  QLabel::mousePressEvent(event);
}

void HeaderBar::mouseMoveEvent(QMouseEvent* event) {
  Trap(reporter_, dragLocation_, [&] {
    // Only the left button alone drags.
    if (event->buttons() != Qt::LeftButton) return;
    // Once the system move has started, a second move done here would compete with it.
    if (systemMove_) return;
    if (!manualMove_) {
      QWindow* handle = window()->windowHandle();
      // The window manager follows the mouse itself where it can.
      if (handle != nullptr && handle->startSystemMove()) {
        systemMove_ = true;
        return;
      }
      manualMove_ = true;
    }
    // Both anchors date from the press, so skipped moves add no error: window at (100, 50), press
    // at (300, 60), mouse now at (320, 65) gives (120, 55).
    window()->move(windowAtPress_ + event->globalPosition().toPoint() - pressGlobal_);
  });
}

void HeaderBar::mouseReleaseEvent(QMouseEvent* event) {
  manualMove_ = false;
  systemMove_ = false;
  QLabel::mouseReleaseEvent(event);
}

}  // namespace gobbleroo
