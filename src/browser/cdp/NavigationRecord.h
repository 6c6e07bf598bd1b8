#pragma once

#include <QElapsedTimer>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <deque>

#include "browser/RequestScreening.h"

namespace gobbleroo {

// The documents the browser tells of by its own navigation events: late (tens of milliseconds to
// seconds after they started) but every one, so they are counted and recorded from here, never
// decided. A few the hold counts itself, or that count nothing, and the hold may learn that only
// after the event was taken: each take is told with the next one.
class NavigationRecord {
 public:
  // How long a document the hold skipped is looked for among the events.
  static constexpr int kSkipMs = 10000;

  void SetScreening(RequestScreening* screening) { screening_ = screening; }
  // One take of the browser's events: the address of each document a navigation started.
  void Told(const QJsonArray& addresses);
  // The browser's next event of address counts nothing here: the hold counted the document itself
  // (the Control key let it through, unrecorded), or it counts nothing (an eaten pop-up's page).
  void Skip(const QString& address);
  // No more takes come from this worker: what waits is told now.
  void Flush();

 private:
  // True when address was skipped (and is then forgotten).
  bool TakeSkipped(const QString& address);

  RequestScreening* screening_ = nullptr;
  QStringList waiting_;  // the last take
  struct Skipped {
    QString address;
    QElapsedTimer since;
  };
  std::deque<Skipped> skipped_;
};

}  // namespace gobbleroo
