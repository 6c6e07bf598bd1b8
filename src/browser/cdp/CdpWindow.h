#pragma once

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "browser/AdvisedWindow.h"

namespace gobbleroo {

class CdpBrowser;

// One page target of the browser as a browser window: its address, a handle for its life, closing
// through the browser, its protocol session, and the events the adapter raises on it.
class CdpWindow : public AdvisedWindow {
 public:
  CdpWindow(CdpBrowser* owner, QString targetId, std::int64_t handle)
      : owner_(owner), targetId_(std::move(targetId)), handle_(handle) {}

  std::string LocationURL() override { return location_; }
  void Quit() override;
  std::int64_t HWND() override { return handle_; }
  const QString& TargetId() const { return targetId_; }
  void SetLocation(const std::string& url) { location_ = url; }
  // The browser has gone: the window can no longer be closed.
  void Detach() { owner_ = nullptr; }

  // The address its requests are screened against: the page may run before its address is
  // reported, so a window we opened blank counts as the address it is going to.
  std::string PageAddress() const;
  // The address a window we opened blank is going to (empty: its own page shows).
  void SetFirstAddress(std::string address) { firstAddress_ = std::move(address); }

  // Its page session (empty: not attached).
  const QString& SessionId() const { return sessionId_; }
  void SetSessionId(const QString& sessionId) { sessionId_ = sessionId; }
  // Its session is set up: it may go to its first address.
  bool IsWatched() const { return watched_; }
  void MarkWatched() { watched_ = true; }
  // Gone in the browser, though it may stay listed until the pop-ups it opened are decided.
  bool IsGone() const { return gone_; }
  void MarkGone() { gone_ = true; }

  // It shows the browser's error page for a page the browser's rules refused: that page's title
  // names the refused address, and the refusal is counted already.
  bool ShowsRefusal() const { return showsRefusal_; }
  void SetShowsRefusal(bool shows) { showsRefusal_ = shows; }

  // Milliseconds on a clock that only goes forward.
  static std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // How long after the user's Control-click what it started may still come (the browser tells of
  // the click before the window or navigation it starts).
  static constexpr int kControlClickMs = 1000;
  // When the user last clicked in its page with Control held (0: never, or the click was taken by
  // the pop-up it opened); for a window such a click opened, the time of that click.
  std::int64_t ControlClick() const { return controlClick_; }
  // from: the address of the page clicked in, the referrer of what the click asked for.
  void NoteControlClick(std::int64_t at, std::string from = {}) {
    controlClick_ = at;
    controlClickFrom_ = std::move(from);
  }
  const std::string& ControlClickFrom() const { return controlClickFrom_; }
  // The page the rules refused after the user's Control-click, let through by the program, goes
  // to the browser once more: that one request is decided already.
  void SetControlRelease(const std::string& url) {
    controlRelease_ = url;
    controlReleaseAt_ = Now();
  }
  bool TakeControlRelease(const std::string& url) {
    if (controlRelease_.empty() || url != controlRelease_) return false;
    controlRelease_.clear();
    return Now() - controlReleaseAt_ <= kControlReleaseMs;
  }
  static constexpr int kControlReleaseMs = 10000;
  // The user Control-clicked in its page (or in the page that opened it) just now.
  bool JustControlClicked() const {
    return controlClick_ > 0 && Now() - controlClick_ <= kControlClickMs;
  }
  // A Control-click of the user opened it: it shows what the user asked for.
  bool OpenedByControlClick() const { return openedByControlClick_; }
  void MarkOpenedByControlClick() { openedByControlClick_ = true; }

 private:
  CdpBrowser* owner_;
  QString targetId_;
  std::int64_t handle_;
  std::string location_;
  std::string firstAddress_;
  QString sessionId_;
  bool watched_ = false;
  bool gone_ = false;
  bool showsRefusal_ = false;
  std::int64_t controlClick_ = 0;
  std::string controlClickFrom_;
  std::string controlRelease_;
  std::int64_t controlReleaseAt_ = 0;
  bool openedByControlClick_ = false;
};

}  // namespace gobbleroo
