#pragma once

#include <QLabel>

namespace gobbleroo {

// A label that reports a click of the left mouse button (toolbar captions, tab zones).
class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  ClickLabel(const QString& objectName, const QString& text, QWidget* parent);
  // Underlines the letter at position of the text: the letter of its command's Alt key.
  void UnderlineKey(int position);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int keyPosition_ = -1;
};

}  // namespace gobbleroo
