/*
 * Closes a tab through its callback, or throws once Detach cleared it.
 */
#include "FirefoxWindow.h"

#include "browser/BrowserFailure.h"

namespace gobbleroo {

void FirefoxWindow::Quit() {
  if (!close_) throw BrowserFailure::Make(BrowserFailure::kServerUnavailable);
  close_(tabId_);
}

}  // namespace gobbleroo
