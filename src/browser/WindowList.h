#pragma once

#include <vector>

#include "WebBrowser.h"

namespace gobbleroo {

// Told when a window joins or leaves the list of open windows.
class WindowListEvents {
 public:
  virtual ~WindowListEvents() = default;
  virtual void WindowRegistered(long lCookie) = 0;
  virtual void WindowRevoked(long lCookie) = 0;
};

// The open windows of the protected browser, in the order they opened. A window is listed before
// its WindowRegistered is raised and no longer listed when its WindowRevoked is raised. Failures
// (a browser that is not connected) are thrown as Failure.
class WindowList {
 public:
  virtual ~WindowList() = default;
  virtual std::vector<WebBrowserPtr> Windows() = 0;
  virtual void Subscribe(WindowListEvents* sink) = 0;
  virtual void Unsubscribe(WindowListEvents* sink) = 0;
};

}  // namespace gobbleroo
