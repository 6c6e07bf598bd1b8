/*
 * Stands in for the browser, its window list and the event pump, so tests can decide when events
 * arrive and when calls fail. Opening or closing a window on the fake list tells its subscribers
 * at once, inside the call, and raising an event runs the receivers the same way. Windows hold
 * their receivers weakly, while the list holds plain pointers that must be unsubscribed before
 * they die.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserFailure.h"
#include "browser/WindowList.h"
#include "core/ports/EventPump.h"

namespace gobbleroo::test {

// A browser window driven by the test: raise its events, make its HWND fail.
class FakeWindow : public WebBrowser {
 public:
  FakeWindow(std::int64_t handle, std::string location)
      : handle_(handle), location_(std::move(location)) {}

  std::string LocationURL() override {
    if (locationFails) throw BrowserFailure::Make(BrowserFailure::kServerUnavailable);
    return location_;
  }
  void Quit() override { ++quits; }
  std::int64_t HWND() override {
    // Counts down one failure per call: with hwndFailures at 3, three calls throw and the fourth
    // returns the handle.
    if (hwndFailures > 0) {
      --hwndFailures;
      throw Failure(hwndFailure,
                    hwndFailure == BrowserFailure::kUnspecified ? "Automation error" : "failed");
    }
    return handle_;
  }
  void Advise(const std::weak_ptr<WebBrowserEvents>& sink) override { sinks_.push_back(sink); }
  void Unadvise(const WebBrowserEvents* sink) override {
    sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(),
                                [&](const auto& s) {
                                  // A receiver already being destroyed can no longer be locked, so
                                  // its entry could not be matched by address; dropping every dead
                                  // entry covers that case.
                                  const auto p = s.lock();
                                  return !p || p.get() == sink;
                                }),
                 sinks_.end());
  }

  // Calls every subscribed receiver, as the browser does.
  void Raise(const std::function<void(WebBrowserEvents&)>& event) {
    // A handler may subscribe or unsubscribe while the round runs, which would upset iteration
    // over sinks_ itself. The locked pointer keeps each receiver alive until its handler returns.
    const auto sinks = sinks_;
    for (const auto& weak : sinks) {
      if (const auto sink = weak.lock()) event(*sink);
    }
  }
  std::size_t Subscribers() const {
    return static_cast<std::size_t>(
        std::count_if(sinks_.begin(), sinks_.end(), [](const auto& s) { return !s.expired(); }));
  }

  int quits = 0;
  int hwndFailures = 0;
  int hwndFailure = BrowserFailure::kServerUnavailable;
  bool locationFails = false;

 private:
  std::int64_t handle_;
  std::string location_;
  std::vector<std::weak_ptr<WebBrowserEvents>> sinks_;
};

// A window's subscriber that only writes down the addresses it saw navigated to.
class NavigationSink : public WebBrowserEvents {
 public:
  void BeforeNavigate2(const FrameRef&, const std::string& URL, int, const std::string&,
                       const std::string&, const std::string&, bool&, LaterAnswer*) override {
    navigations.push_back(URL);
  }

  std::vector<std::string> navigations;
};

// The window list, in the test's hands.
class FakeWindowList : public WindowList {
 public:
  std::vector<WebBrowserPtr> Windows() override { return windows; }
  void Subscribe(WindowListEvents* sink) override { sinks.push_back(sink); }
  void Unsubscribe(WindowListEvents* sink) override {
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
  }

  std::shared_ptr<FakeWindow> Open(std::int64_t handle, const std::string& location) {
    auto w = std::make_shared<FakeWindow>(handle, location);
    windows.push_back(w);
    // The window is listed before anyone is told, so a subscriber that reads Windows() from its
    // handler finds it. The copy of sinks allows subscribing during the round.
    for (WindowListEvents* s : std::vector<WindowListEvents*>(sinks)) s->WindowRegistered(0);
    return w;
  }
  void Close(const WebBrowserPtr& w) {
    // Removed before the subscribers are told, so their next look at the list no longer shows it.
    // The object lives on while the test holds a pointer.
    windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
    for (WindowListEvents* s : std::vector<WindowListEvents*>(sinks)) s->WindowRevoked(0);
  }

  std::vector<WebBrowserPtr> windows;
  std::vector<WindowListEvents*> sinks;
};

class FakePump : public EventPump {
 public:
  void DoEvents() override {
    ++runs;
    if (onRun) {
      // Taken out before it runs, so a nested DoEvents does not run it again and the callback may
      // set a new one.
      auto run = std::move(onRun);
      onRun = nullptr;
      run();
    }
  }
  int runs = 0;
  // Runs once, at the next DoEvents: an event that was waiting.
  std::function<void()> onRun;
};

}  // namespace gobbleroo::test
