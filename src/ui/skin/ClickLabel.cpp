/*
 * Turns a left-button release inside the label's own rectangle into one clicked signal, then
 * passes the event to QLabel in every case.
 */
#include "ClickLabel.h"

#include <QMouseEvent>

namespace gobbleroo {

ClickLabel::ClickLabel(const QString& objectName, const QString& text, QWidget* parent)
    : QLabel(text, parent) {
  setObjectName(objectName);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace gobbleroo
