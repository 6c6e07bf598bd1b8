#pragma once

#include <functional>
#include <string>

#include "core/ports/BrowserWindow.h"

namespace gobbleroo {

// What a connection runs for a navigation and for a title change: the relay first, then the
// screening. Implementations trap and report their own failures.
class BrowserScreening {
 public:
  virtual ~BrowserScreening() = default;
  virtual void BeforeNavigate2(const std::string& URL, bool& Cancel,
                               const std::function<void()>& relay) = 0;
  virtual void TitleChange(BrowserWindow& browser, const std::function<void()>& relay) = 0;
};

}  // namespace gobbleroo
