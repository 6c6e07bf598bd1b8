/*
 * Forwards the calls of two browser-facing interfaces to three policy objects and decides nothing
 * itself. Because one object implements both interfaces, Program can hand the same instance to a
 * browser for page events and for sub-resource requests. Answers come back through the Cancel
 * references and return values of the object called.
 */
#pragma once

#include "browser/BrowserScreening.h"
#include "browser/RequestScreening.h"
#include "core/policy/NavigationScreening.h"
#include "core/policy/PopUpDecision.h"
#include "core/policy/RequestVeto.h"

namespace gobbleroo {

// The filtering policy as the browser layer sees it: navigations and title changes go to the
// navigation screening, new windows to the pop-up decision, sub-resource requests to the veto.
class PolicyScreening : public BrowserScreening, public RequestScreening {
 public:
  // Keeps references only, so the three objects must outlive this one; Program declares them
  // before it for that reason.
  PolicyScreening(NavigationScreening& screening, PopUpDecision& popUps, RequestVeto& veto)
      : screening_(screening), popUps_(popUps), veto_(veto) {}
  void BeforeNavigate2(const std::string& URL, bool& Cancel, LaterAnswer* later) override {
    screening_.BeforeNavigate2(URL, Cancel, later);
  }
  // Goes to Decide, not to the screening's BeforeNavigate2: the two entry points stay separate,
  // and swapping them would change which one the browser layer reaches.
  void DecideNavigation(const std::string& URL, bool& Cancel, LaterAnswer* later) override {
    screening_.Decide(URL, Cancel, later);
  }
  void TitleChange(BrowserWindow& browser, LaterAnswer* later) override {
    screening_.TitleChange(browser, later);
  }
  void NewWindow(const std::string& URL, bool& Cancel) override { popUps_.NewWindow(URL, Cancel); }
  bool Refuses(const std::string& URL, const std::string& pageUrl) override {
    return veto_.Refuses(URL, pageUrl);
  }
  // Version and rules come from the same veto, so a number always belongs to the rule set beside
  // it.
  std::uint64_t RefusalRulesVersion() override { return veto_.RefusalRulesVersion(); }
  std::vector<RefusalRule> RefusalRules() override { return veto_.RefusalRules(); }
  std::uint64_t HoldRulesVersion() override { return veto_.HoldRulesVersion(); }
  std::vector<RefusalRule> HoldRules() override { return veto_.HoldRules(); }
  void RefusedByBrowser(int count, int documents) override {
    veto_.RefusedByBrowser(count, documents);
  }
  bool RefusesPage(const std::string& URL) override { return veto_.RefusesPage(URL); }
  // Unlike its neighbours here, this one goes to the navigation screening, not to the veto.
  void Navigated(const std::string& URL) override { screening_.Navigated(URL); }
  bool HoldsPage(const std::string& URL) override { return veto_.HoldsPage(URL); }

 private:
  NavigationScreening& screening_;
  PopUpDecision& popUps_;
  RequestVeto& veto_;
};

}  // namespace gobbleroo
