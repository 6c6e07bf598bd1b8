#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace gobbleroo {

// The start-up picture with a status line. Its timer fires once, a second after it opened, and
// the start-up runs from there.
class FrmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit FrmSplash(QWidget* parent = nullptr);
  void SetStatus(const QString& text);
  QTimer& InitializeTimer() { return tmrInitializeApp_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* lblStatus_;
  QTimer tmrInitializeApp_;
  bool armed_ = false;
};

}  // namespace gobbleroo
