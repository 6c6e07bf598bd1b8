#pragma once

#include <string>

#include "core/ports/BrowserWindow.h"
#include "core/ports/LaterAnswer.h"

namespace gobbleroo {

// The policy's side of a window's events: the connection calls it straight from the browser's
// event, and what it leaves in Cancel goes back to the browser. later (may be null) answers after
// the return instead, once the user has answered a question. Implementations trap and report
// their own failures.
class BrowserScreening {
 public:
  virtual ~BrowserScreening() = default;
  // A window or one of its frames is about to load URL.
  virtual void BeforeNavigate2(const std::string& URL, bool& Cancel, LaterAnswer* later) = 0;
  // The same decision about a navigation that the browser tells of by its own events too
  // (kNavigationToldByBrowser), where it is counted and recorded: here it is only decided.
  virtual void DecideNavigation(const std::string& URL, bool& Cancel, LaterAnswer* later) = 0;
  // A window's title changed: its current location is screened; refusing closes the window.
  virtual void TitleChange(BrowserWindow& browser, LaterAnswer* later) = 0;
  // A window asks for a new one; URL is the asking window's location (empty when it cannot be
  // read).
  virtual void NewWindow(const std::string& URL, bool& Cancel) = 0;
};

}  // namespace gobbleroo
