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
// decided. A pop-up's first page (its opening) counts nothing when the pop-up was eaten, and the
// hold may learn that only after the event was taken: an opening waits for the next take.
class NavigationRecord {
 public:
  // How long an eaten pop-up's opening is looked for among the events.
  static constexpr int kEatenMs = 10000;

  void SetScreening(RequestScreening* screening) { screening_ = screening; }
  // One take of the browser's events: [address, opening] each, opening 1 for a pop-up's first
  // page.
  void Told(const QJsonArray& navigated);
  // A pop-up opened for address was eaten.
  void Eaten(const QString& address);
  // No more takes come from this worker: the openings waiting are told now.
  void Flush();

 private:
  // True when address is the opening of an eaten pop-up (which is then forgotten).
  bool TakeEaten(const QString& address);
  void Tell(const QString& address);

  RequestScreening* screening_ = nullptr;
  QStringList openings_;  // of the last take
  struct EatenPage {
    QString address;
    QElapsedTimer since;
  };
  std::deque<EatenPage> eaten_;
};

}  // namespace gobbleroo
