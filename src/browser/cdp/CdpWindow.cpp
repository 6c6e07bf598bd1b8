/*
 * Closes a window through its owning browser, and picks between its reported and intended address.
 */
#include "CdpWindow.h"

#include "CdpBrowser.h"
#include "browser/BrowserFailure.h"

namespace gobbleroo {

void CdpWindow::Quit() {
  // Null after Detach().
  if (owner_ == nullptr) throw BrowserFailure::Make(BrowserFailure::kServerUnavailable);
  owner_->CloseTarget(targetId_);
}

std::string CdpWindow::PageAddress() const {
  // Any other reported location wins, even while firstAddress_ is still set.
  if (location_ == "about:blank" && !firstAddress_.empty()) return firstAddress_;
  return location_;
}

}  // namespace gobbleroo
