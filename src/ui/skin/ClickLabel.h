#pragma once

#include <QLabel>

namespace gobbleroo {

// A label that reports a click of the left mouse button (toolbar captions, tab zones).
class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  ClickLabel(const QString& objectName, const QString& text, QWidget* parent);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace gobbleroo
