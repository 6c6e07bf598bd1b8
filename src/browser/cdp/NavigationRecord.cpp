/*
 * Holds each take of navigation addresses back for one call, so that a Skip made in between still
 * cancels its event, and passes the rest to the screening with their fragments.
 */
#include "NavigationRecord.h"

#include <utility>

namespace gobbleroo {

namespace {

// The hold sees a request's address without its fragment; the events tell it with.
QString WithoutFragment(const QString& address) {
  return address.section(QLatin1Char('#'), 0, 0);
}

}  // namespace

// Skips are appended as they start, so the oldest is in front and the purge can stop at the first
// live one.
void NavigationRecord::Told(const QJsonArray& addresses) {
  while (!skipped_.empty() && skipped_.front().since.hasExpired(kSkipMs)) skipped_.pop_front();
  for (const QString& address : std::exchange(waiting_, {})) {
    // Looked up first, so a skip is used up even when no screening is set.
    if (TakeSkipped(address) || screening_ == nullptr) continue;
    screening_->Navigated(address.toStdString());
  }
  for (const QJsonValue& address : addresses) {
    if (!address.toString().isEmpty()) waiting_.append(address.toString());
  }
}

void NavigationRecord::Skip(const QString& address) {
  if (address.isEmpty()) return;
  Skipped skipped{WithoutFragment(address), {}};
  skipped.since.start();
  skipped_.push_back(std::move(skipped));
}

void NavigationRecord::Flush() {
  Told({});
}

bool NavigationRecord::TakeSkipped(const QString& address) {
  const QString document = WithoutFragment(address);
  for (auto it = skipped_.begin(); it != skipped_.end(); ++it) {
    if (it->address != document) continue;
    // One skip cancels one event: an address skipped once but waiting twice is still told once.
    skipped_.erase(it);
    return true;
  }
  return false;
}

}  // namespace gobbleroo
