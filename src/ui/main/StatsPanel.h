#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "core/policy/Counters.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// The five counters and one of the creature's sayings, refreshed by its own timer.
class StatsPanel : public QWidget {
  Q_OBJECT
 public:
  // saying: the saying to show at a refresh (picked at random by the caller's generator).
  StatsPanel(const Counters& counters, std::function<QString()> saying, ErrorReporter& reporter,
             QWidget* parent);
  // Starts the 5-second refresh; it runs for the life of the window.
  void StartTimer() { timer_.start(); }
  void Refresh();
  QTimer& Timer() { return timer_; }

 private:
  QLabel* AddCounter(const char* name, int top, const QString& tooltip);

  const Counters& counters_;
  std::function<QString()> saying_;
  ErrorReporter& reporter_;
  QTimer timer_;
  QLabel* eaten_;
  QLabel* allowed_;
  QLabel* accessed_;
  QLabel* ads_;
  QLabel* fresh_;
  QLabel* sayingLabel_;
};

}  // namespace gobbleroo
