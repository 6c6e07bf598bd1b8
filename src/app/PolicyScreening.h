#pragma once

#include "browser/BrowserScreening.h"
#include "core/policy/NavigationScreening.h"

namespace gobbleroo {

// The connections' screening: the navigation screening of the filtering policy.
class PolicyScreening : public BrowserScreening {
 public:
  explicit PolicyScreening(NavigationScreening& screening) : screening_(screening) {}
  void BeforeNavigate2(const std::string& URL, bool& Cancel,
                       const std::function<void()>& relay) override {
    screening_.BeforeNavigate2(URL, Cancel, relay);
  }
  void TitleChange(BrowserWindow& browser, const std::function<void()>& relay) override {
    screening_.TitleChange(browser, relay);
  }

 private:
  NavigationScreening& screening_;
};

}  // namespace gobbleroo
