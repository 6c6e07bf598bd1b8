#pragma once

#include <vector>

#include "WindowList.h"

namespace gobbleroo {

// A window list that keeps its subscribers and tells them when a window joins or leaves; each
// adapter's list adds its windows.
class AnnouncedWindowList : public WindowList {
 public:
  void Subscribe(WindowListEvents* sink) override { sinks_.push_back(sink); }
  void Unsubscribe(WindowListEvents* sink) override;

 protected:
  // A subscriber that unsubscribes another while being told is not told afterwards.
  void Announce(bool registered);

 private:
  std::vector<WindowListEvents*> sinks_;
};

}  // namespace gobbleroo
