/*
 * Closes a page target through the browser that owns it, drops event receivers, and chooses the
 * address its requests are screened against.
 */
#include "CdpWindow.h"

#include "CdpBrowser.h"
#include "browser/BrowserFailure.h"

namespace gobbleroo {

void CdpWindow::Quit() {
  if (owner_ == nullptr) throw BrowserFailure::Make(BrowserFailure::kServerUnavailable);
  owner_->CloseTarget(targetId_);
}

void CdpWindow::Unadvise(const WebBrowserEvents* sink) {
  sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(),
                              [&](const std::weak_ptr<WebBrowserEvents>& s) {
                                const auto p = s.lock();
                                // Receivers already destroyed are swept out in the same pass.
                                return !p || p.get() == sink;
                              }),
               sinks_.end());
}

std::string CdpWindow::PageAddress() const {
  // Without a first address, a blank window answers about:blank.
  if (location_ == "about:blank" && !firstAddress_.empty()) return firstAddress_;
  return location_;
}

}  // namespace gobbleroo
