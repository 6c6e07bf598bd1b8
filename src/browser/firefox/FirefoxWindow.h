#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/WebBrowser.h"

namespace gobbleroo {

// One tab of the protected Firefox as a browser window: its address as the extension last told it,
// a handle for its life, closing through the extension, and the events the adapter raises on it.
class FirefoxWindow : public WebBrowser {
 public:
  // close asks the extension to remove the tab; null once the browser has gone.
  using Close = std::function<void(int tabId)>;

  FirefoxWindow(int tabId, std::int64_t handle, Close close)
      : tabId_(tabId), handle_(handle), close_(std::move(close)) {}

  std::string LocationURL() override { return location_; }
  void Quit() override;
  std::int64_t HWND() override { return handle_; }
  void Advise(const std::weak_ptr<WebBrowserEvents>& sink) override { sinks_.push_back(sink); }
  void Unadvise(const WebBrowserEvents* sink) override;

  // Calls every subscribed receiver in turn; the by-reference arguments pass through all of them.
  template <typename Event>
  void Raise(Event&& event) {
    const auto sinks = sinks_;
    for (const auto& weak : sinks) {
      if (const auto sink = weak.lock()) event(*sink);
    }
  }

  int TabId() const { return tabId_; }
  void SetLocation(const std::string& url) { location_ = url; }
  // The browser or its extension has gone: the tab can no longer be closed.
  void Detach() { close_ = nullptr; }

 private:
  int tabId_;
  std::int64_t handle_;
  Close close_;
  std::string location_;
  std::vector<std::weak_ptr<WebBrowserEvents>> sinks_;
};

}  // namespace gobbleroo
