#pragma once

#include <string>

namespace gobbleroo {

// One window of the protected browser, as the screening sees it. Failures (a window that has
// gone) are thrown as Failure.
class BrowserWindow {
 public:
  virtual ~BrowserWindow() = default;
  // The address the window shows now.
  virtual std::string LocationURL() = 0;
  // Closes the whole window.
  virtual void Quit() = 0;
};

}  // namespace gobbleroo
