#pragma once

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

#include "browser/WebBrowser.h"

namespace gobbleroo {

class CdpBrowser;

// One page target of the browser as a browser window: its address, a handle for its life, closing
// through the browser, and the events the adapter raises on it.
class CdpWindow : public WebBrowser {
 public:
  CdpWindow(CdpBrowser* owner, QString targetId, std::int64_t handle)
      : owner_(owner), targetId_(std::move(targetId)), handle_(handle) {}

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

  const QString& TargetId() const { return targetId_; }
  void SetLocation(const std::string& url) { location_ = url; }
  // The browser has gone: the window can no longer be closed.
  void Detach() { owner_ = nullptr; }

  // Pop-up bookkeeping, kept by the adapter.
  QString openerId;
  QString openerFrameId;
  bool popUpDecided = false;
  bool eaten = false;
  QString sessionId;
  // The address a window we opened blank is going to: its page's until the page shows.
  std::string firstAddress;
  bool watched = false;  // its session is set up
  // Gone in the browser, but still listed until the pop-ups it opened are decided.
  bool destroyed = false;

 private:
  CdpBrowser* owner_;
  QString targetId_;
  std::int64_t handle_;
  std::string location_;
  std::vector<std::weak_ptr<WebBrowserEvents>> sinks_;
};

}  // namespace gobbleroo
