#pragma once

#include "browser/BrowserScreening.h"
#include "browser/RequestScreening.h"
#include "core/policy/NavigationScreening.h"
#include "core/policy/RequestVeto.h"

namespace gobbleroo {

// The browser layer's screening: the navigation screening of the filtering policy for the
// connections, its request veto for the adapter.
class PolicyScreening : public BrowserScreening, public RequestScreening {
 public:
  PolicyScreening(NavigationScreening& screening, RequestVeto& veto)
      : screening_(screening), veto_(veto) {}
  void BeforeNavigate2(const std::string& URL, bool& Cancel,
                       const std::function<void()>& relay) override {
    screening_.BeforeNavigate2(URL, Cancel, relay);
  }
  void TitleChange(BrowserWindow& browser, const std::function<void()>& relay) override {
    screening_.TitleChange(browser, relay);
  }
  bool Refuses(const std::string& URL, const std::string& pageUrl) override {
    return veto_.Refuses(URL, pageUrl);
  }

 private:
  NavigationScreening& screening_;
  RequestVeto& veto_;
};

}  // namespace gobbleroo
