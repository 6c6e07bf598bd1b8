#include "RequestVeto.h"

#include "../ErrorLocation.h"
#include "../ReportError.h"
#include "RefusalRules.h"
#include "UrlKey.h"

namespace gobbleroo {

bool RequestVeto::Refuses(const std::string& url, const std::string& pageUrl) {
  bool refuse = false;
  Trap(reporter_, loc::kRequestVeto, [&] {
    if (state_.options.Ads() != AdBlocking::kAllExceptAllowed) return;
    const std::string key = UrlKey::ForRequest(url);
    if (!UrlKey::IsScreened(key)) return;
    UrlListStore& lists = state_.lists;
    if (!lists.IsBlockedURL(key) || lists.IsAllowedURL(key)) return;
    const std::string page = UrlKey::ForNavigation(pageUrl);
    if (UrlKey::IsScreened(page) && lists.IsAllowedURL(page)) return;
    ++state_.counters.intAdsBlocked;
    refuse = true;
  });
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

void RequestVeto::RefusedByBrowser(int count, int documents) {
  if (count > 0) state_.counters.intAdsBlocked += count;
  // A refused document was still an address the user's browser went to.
  if (documents > 0) state_.counters.intURLsAccessed += documents;
}

}  // namespace gobbleroo
