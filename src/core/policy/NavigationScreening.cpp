#include "NavigationScreening.h"

#include "../ErrorLocation.h"
#include "../ReportError.h"
#include "UrlKey.h"

namespace gobbleroo {

namespace {

const char kNotifyOpening[] =
    "Hello!  I have detected that you are trying to access a URL currently on your notification "
    "list, ";
const char kNotifyQuestion[] =
    "How do you want me to treat this URL?  I can allow you to access it from now on without this "
    "notice (Click Allow URL), I can allow you to view it this one time (Click OK), or I can block "
    "it completely (Click Block URL).  How do you want me to proceed?";

}  // namespace

std::string NavigationScreening::NotifyMessage(const std::string& key) {
  return kNotifyOpening + key + "\r\n\r\n" + kNotifyQuestion;
}

bool NavigationScreening::Screen(const std::string& key, const std::function<void()>& refuse) {
  // Holding Control lets anything through, unrecorded.
  if (keyboard_.ControlKeyDown()) return false;
  if (!UrlKey::IsScreened(key)) return false;
  UrlListStore& lists = state_.lists;
  Counters& counters = state_.counters;
  if (state_.options.Ads() != AdBlocking::kAllExceptAllowed) {
    // Recording only; counted on every event, also for keys already listed.
    lists.AddURL(key, ListCategory::kNew);
    ++counters.intNewURLs;
    return false;
  }
  lists.PrefetchLookups(key);
  if (lists.IsAllowedURL(key)) return false;
  if (lists.IsBlockedURL(key)) {
    ++counters.intAdsBlocked;
    refuse();
    return true;
  }
  if (lists.IsNotifyURL(key)) {
    if (lists.IsOverrideURL(key)) return false;
    // Nobody to ask: through this once, and nothing is filed for the user.
    if (!dialog_.CanAsk()) return false;
    const int answer = dialog_.Ask(MessageDialog::Display::kNotify, NotifyMessage(key), key);
    if (answer == 1) {
      MoveFromNotify(key, ListCategory::kAllowed);
      return false;
    }
    if (answer == 2) {
      lists.AddURL(key, ListCategory::kOverride);
      return false;
    }
    MoveFromNotify(key, ListCategory::kBlocked);
    refuse();
    return true;
  }
  if (prompts_.AskQuestionableOrLearnURL(key)) {
    refuse();
    ++counters.intNewURLs;
    return true;
  }
  if (lists.IsNewURL(key)) return false;
  lists.AddURL(key, ListCategory::kNew);
  ++counters.intNewURLs;
  return false;
}

void NavigationScreening::MoveFromNotify(const std::string& key, ListCategory target) {
  UrlListStore& lists = state_.lists;
  lists.AddURL(key, target);
  // A full target takes nothing; removing the key anyway would drop it from every list.
  if (!lists.Table(target).ContainsExact(key)) return;
  lists.RemoveURL(key, ListCategory::kNotify);
}

void NavigationScreening::BeforeNavigate2(const std::string& URL, bool& Cancel) {
  Trap(reporter_, loc::kBrowserBeforeNavigate2, [&] {
    ++state_.counters.intURLsAccessed;
    Screen(UrlKey::ForNavigation(URL), [&] { Cancel = true; });
  });
}

void NavigationScreening::TitleChange(BrowserWindow& browser) {
  Trap(reporter_, loc::kBrowserTitleChange, [&] {
    std::string key;
    if (!UrlKey::ForTitleChange(browser.LocationURL(), key)) return;
    ++state_.counters.intURLsAccessed;
    Screen(key, [&] { browser.Quit(); });
  });
}

}  // namespace gobbleroo
