/*
 * Decides whether a request or a page is refused or held, and hands out the matching rules for the
 * browser. Blocks makes the refusal decision from the ad mode and the lists; Refuses and
 * RefusesPage both go through it, but only Refuses counts. The decisions and rule builds run
 * inside Trap with their result preset to false or empty, so a failure leaves that value to be
 * returned.
 */
#include "RequestVeto.h"

#include "../ErrorLocation.h"
#include "../ReportError.h"
#include "RefusalRules.h"
#include "UrlKey.h"

namespace gobbleroo {

bool RequestVeto::Blocks(const std::string& url, const std::string& pageUrl) const {
  if (state_.options.Ads() != AdBlocking::kAllExceptAllowed) return false;
  const std::string key = UrlKey::ForRequest(url);
  if (!UrlKey::IsScreened(key)) return false;
  UrlListStore& lists = state_.lists;
  if (!lists.IsBlockedURL(key) || lists.IsAllowedURL(key)) return false;
  const std::string page = UrlKey::ForNavigation(pageUrl);
  return !(UrlKey::IsScreened(page) && lists.IsAllowedURL(page));
}

bool RequestVeto::Refuses(const std::string& url, const std::string& pageUrl) {
  bool refuse = false;
  Trap(reporter_, loc::kRequestVeto, [&] {
    if (!Blocks(url, pageUrl)) return;
    ++state_.counters.intAdsBlocked;
    refuse = true;
  });
  return refuse;
}

bool RequestVeto::RefusesPage(const std::string& url) {
  bool refuse = false;
  Trap(reporter_, loc::kRequestVeto, [&] { refuse = Blocks(url, url); });
  return refuse;
}

std::uint64_t RequestVeto::RefusalRulesVersion() const {
  return gobbleroo::RefusalRules::Version(state_);
}

std::vector<RefusalRule> RequestVeto::RefusalRules() {
  std::vector<RefusalRule> rules;
  Trap(reporter_, loc::kRequestVeto, [&] { rules = gobbleroo::RefusalRules::Build(state_); });
  return rules;
}

bool RequestVeto::HoldsPage(const std::string& url) {
  bool holds = false;
  Trap(reporter_, loc::kRequestVeto, [&] {
    if (state_.options.Ads() != AdBlocking::kAllExceptAllowed) return;
    // This key serves the list lookups only. The keyword tests take the whole url, because the key
    // has lost everything after the first "/" behind the host.
    const std::string key = UrlKey::ForNavigation(url);
    UrlListStore& lists = state_.lists;
    // As the rules take it: a keyword anywhere in the address.
    holds = (lists.IsNotifyURL(key) && !lists.IsOverrideURL(key)) ||
            (state_.options.DisableQuestionable == 0 && state_.keywords.Naughty().FoundIn(url)) ||
            (state_.options.DisableLearn == 0 && state_.keywords.Learn().FoundIn(url));
  });
  return holds;
}

std::uint64_t RequestVeto::HoldRulesVersion() const {
  return gobbleroo::RefusalRules::HoldsVersion(state_);
}

std::vector<RefusalRule> RequestVeto::HoldRules() {
  std::vector<RefusalRule> rules;
  Trap(reporter_, loc::kRequestVeto, [&] { rules = gobbleroo::RefusalRules::BuildHolds(state_); });
  return rules;
}

void RequestVeto::RefusedByBrowser(int count, int documents) {
  // Negative: refusals taken back (the user's Control-click let the page through after all).
  state_.counters.intAdsBlocked += count;
  // A refused document was still an address the user's browser went to.
  state_.counters.intURLsAccessed += documents;
}

}  // namespace gobbleroo
