#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/AdvisedWindow.h"

namespace gobbleroo {

// One tab of the protected Firefox as a browser window: its address as the extension last told it,
// a handle for its life, closing through the extension, and the events the adapter raises on it.
class FirefoxWindow : public AdvisedWindow {
 public:
  // close asks the extension to remove the tab; null once the browser has gone.
  using Close = std::function<void(int tabId)>;

  FirefoxWindow(int tabId, std::int64_t handle, Close close)
      : tabId_(tabId), handle_(handle), close_(std::move(close)) {}

  std::string LocationURL() override { return location_; }
  void Quit() override;
  std::int64_t HWND() override { return handle_; }
  int TabId() const { return tabId_; }
  void SetLocation(const std::string& url) { location_ = url; }
  // The browser or its extension has gone: the tab can no longer be closed.
  void Detach() { close_ = nullptr; }

 private:
  int tabId_;
  std::int64_t handle_;
  Close close_;
  std::string location_;
};

}  // namespace gobbleroo
