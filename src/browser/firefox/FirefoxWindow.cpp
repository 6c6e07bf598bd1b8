#include "FirefoxWindow.h"

#include "browser/BrowserFailure.h"

namespace gobbleroo {

void FirefoxWindow::Quit() {
  if (!close_) throw BrowserFailure::Make(BrowserFailure::kServerUnavailable);
  close_(tabId_);
}

void FirefoxWindow::Unadvise(const WebBrowserEvents* sink) {
  sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(),
                              [&](const std::weak_ptr<WebBrowserEvents>& s) {
                                const auto p = s.lock();
                                return !p || p.get() == sink;
                              }),
               sinks_.end());
}

}  // namespace gobbleroo
