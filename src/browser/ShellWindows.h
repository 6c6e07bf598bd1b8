#pragma once

#include <vector>

#include "WindowList.h"

namespace gobbleroo {

// One subscription to the window list: its events reach the receiver from creation until the
// object is destroyed.
class ShellWindows {
 public:
  ShellWindows(WindowList& list, WindowListEvents* sink) : list_(list), sink_(sink) {
    list_.Subscribe(sink_);
  }
  ~ShellWindows() { list_.Unsubscribe(sink_); }
  ShellWindows(const ShellWindows&) = delete;
  ShellWindows& operator=(const ShellWindows&) = delete;

  std::vector<WebBrowserPtr> Items() { return list_.Windows(); }

 private:
  WindowList& list_;
  WindowListEvents* sink_;
};

}  // namespace gobbleroo
