/*
 * Ends event subscriptions, finding weakly held receivers by address.
 */
#include "AdvisedWindow.h"

#include <algorithm>

namespace gobbleroo {

void AdvisedWindow::Unadvise(const WebBrowserEvents* sink) {
  sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(),
                              [&](const std::weak_ptr<WebBrowserEvents>& s) {
                                const auto p = s.lock();
                                // A receiver unsubscribing from its own destructor no longer
                                // locks, so !p removes its entry.
                                return !p || p.get() == sink;
                              }),
               sinks_.end());
}

}  // namespace gobbleroo
