#include "NavigationRecord.h"

#include <utility>

namespace gobbleroo {

namespace {

// The hold sees a request's address without its fragment; the events tell it with.
QString WithoutFragment(const QString& address) {
  return address.section(QLatin1Char('#'), 0, 0);
}

}  // namespace

void NavigationRecord::Told(const QJsonArray& navigated) {
  while (!eaten_.empty() && eaten_.front().since.hasExpired(kEatenMs)) eaten_.pop_front();
  for (const QString& address : std::exchange(openings_, {})) {
    if (!TakeEaten(address)) Tell(address);
  }
  for (const QJsonValue& event : navigated) {
    const QJsonArray told = event.toArray();
    const QString address = told.at(0).toString();
    if (told.at(1).toInt() == 1) {
      openings_.append(address);
    } else {
      Tell(address);
    }
  }
}

void NavigationRecord::Eaten(const QString& address) {
  if (address.isEmpty()) return;
  EatenPage page{WithoutFragment(address), {}};
  page.since.start();
  eaten_.push_back(std::move(page));
}

void NavigationRecord::Flush() {
  Told({});
}

bool NavigationRecord::TakeEaten(const QString& address) {
  const QString page = WithoutFragment(address);
  for (auto it = eaten_.begin(); it != eaten_.end(); ++it) {
    if (it->address != page) continue;
    eaten_.erase(it);
    return true;
  }
  return false;
}

void NavigationRecord::Tell(const QString& address) {
  if (screening_ != nullptr && !address.isEmpty()) screening_->Navigated(address.toStdString());
}

}  // namespace gobbleroo
