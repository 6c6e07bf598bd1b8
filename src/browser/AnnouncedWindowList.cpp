/*
 * Removes subscribers and announces window changes to the rest in subscription order.
 */
#include "AnnouncedWindowList.h"

#include <algorithm>

namespace gobbleroo {

void AnnouncedWindowList::Unsubscribe(WindowListEvents* sink) {
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void AnnouncedWindowList::Announce(bool registered) {
  // Handlers may change sinks_, which would invalidate a loop over it.
  const auto sinks = sinks_;
  for (WindowListEvents* sink : sinks) {
    // One unsubscribed meanwhile may already be destroyed.
    if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) continue;
    if (registered) {
      sink->WindowRegistered(0);
    } else {
      sink->WindowRevoked(0);
    }
  }
}

}  // namespace gobbleroo
