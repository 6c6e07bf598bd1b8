#include "ClickLabel.h"

#include <QMouseEvent>
#include <QPainter>

namespace gobbleroo {

ClickLabel::ClickLabel(const QString& objectName, const QString& text, QWidget* parent)
    : QLabel(text, parent) {
  setObjectName(objectName);
}

void ClickLabel::UnderlineKey(int position) {
  keyPosition_ = position;
  update();
}

void ClickLabel::paintEvent(QPaintEvent* event) {
  if (keyPosition_ < 0 || keyPosition_ >= text().size() || !pixmap().isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  // The text stays as it is; only the drawing marks the letter.
  QPainter p(this);
  p.setPen(palette().color(foregroundRole()));
  p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextShowMnemonic,
             QString(text()).insert(keyPosition_, QLatin1Char('&')));
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace gobbleroo
