#pragma once

#include <cstdint>
#include <memory>

#include "WebBrowserEvents.h"
#include "core/ports/BrowserWindow.h"

namespace gobbleroo {

// One window of the protected browser: its address, a stable handle, closing, and its events.
// Failures (a browser that is not connected) are thrown as Failure.
class WebBrowser : public BrowserWindow {
 public:
  // A number that names the window for its whole life; it never changes and is never reused.
  virtual std::int64_t HWND() = 0;
  // Subscribes a receiver to the window's events; it is held weakly, so a receiver that is gone
  // simply stops receiving. Unadvise ends the subscription.
  virtual void Advise(const std::weak_ptr<WebBrowserEvents>& sink) = 0;
  virtual void Unadvise(const WebBrowserEvents* sink) = 0;
};

}  // namespace gobbleroo
