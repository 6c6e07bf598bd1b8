#pragma once

#include <memory>
#include <vector>

#include "WebBrowser.h"

namespace gobbleroo {

// A browser window that keeps its subscribed event receivers and raises events on them; each
// adapter's window adds its address, handle and closing.
class AdvisedWindow : public WebBrowser {
 public:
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

 private:
  std::vector<std::weak_ptr<WebBrowserEvents>> sinks_;
};

}  // namespace gobbleroo
