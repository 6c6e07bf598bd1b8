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

void NavigationScreening::Screen(const std::string& key, const Verdict& verdict) {
  // Holding Control lets anything through, unrecorded.
  if (keyboard_.ControlKeyDown()) return;
  if (!UrlKey::IsScreened(key)) return;
  UrlListStore& lists = state_.lists;
  Counters& counters = state_.counters;
  if (state_.options.Ads() != AdBlocking::kAllExceptAllowed) {
    // Recording only; counted on every event, also for keys already listed.
    lists.AddURL(key, ListCategory::kNew);
    ++counters.intNewURLs;
    return;
  }
  lists.PrefetchLookups(key);
  if (lists.IsAllowedURL(key)) return;
  if (lists.IsBlockedURL(key)) {
    ++counters.intAdsBlocked;
    verdict->Give(true);
    return;
  }
  if (lists.IsNotifyURL(key)) {
    if (lists.IsOverrideURL(key)) return;
    // Nobody to ask: through this once, and nothing is filed for the user.
    if (!dialog_.CanAsk()) return;
    dialog_.AskLater(
        MessageDialog::Display::kNotify, NotifyMessage(key), key, [this, key, verdict](int answer) {
          // A failure while filing lets the address through, as on the event.
          bool refuse = false;
          Trap(reporter_, verdict->Location(), [&] { refuse = FileNotifyAnswer(key, answer); });
          verdict->Give(refuse);
        });
    if (!verdict->Given()) verdict->Await();
    return;
  }
  prompts_.AskQuestionableOrLearnURL(
      key, [this, key, verdict](bool refuse) { AfterKeywordPrompts(key, refuse, verdict); });
  if (!verdict->Given()) verdict->Await();
}

bool NavigationScreening::FileNotifyAnswer(const std::string& key, int answer) {
  if (answer == 1) {
    MoveFromNotify(key, ListCategory::kAllowed);
    return false;
  }
  if (answer == 2) {
    state_.lists.AddURL(key, ListCategory::kOverride);
    return false;
  }
  MoveFromNotify(key, ListCategory::kBlocked);
  return true;
}

void NavigationScreening::AfterKeywordPrompts(const std::string& key, bool refuse,
                                              const Verdict& verdict) {
  Counters& counters = state_.counters;
  if (refuse) {
    verdict->Give(true);
    ++counters.intNewURLs;
    return;
  }
  // Let through, also when recording fails.
  Trap(reporter_, verdict->Location(), [&] {
    UrlListStore& lists = state_.lists;
    if (lists.IsNewURL(key)) return;
    lists.AddURL(key, ListCategory::kNew);
    ++counters.intNewURLs;
  });
  verdict->Give(false);
}

void NavigationScreening::MoveFromNotify(const std::string& key, ListCategory target) {
  UrlListStore& lists = state_.lists;
  lists.AddURL(key, target);
  // A full target takes nothing; removing the key anyway would drop it from every list.
  if (!lists.Table(target).ContainsExact(key)) return;
  lists.RemoveURL(key, ListCategory::kNotify);
}

void NavigationScreening::BeforeNavigate2(const std::string& URL, bool& Cancel,
                                          LaterAnswer* later) {
  const int location = loc::kBrowserBeforeNavigate2;
  const auto verdict = std::make_shared<ScreeningVerdict>(reporter_, location);
  Trap(reporter_, location, [&] {
    ++state_.counters.intURLsAccessed;
    Screen(UrlKey::ForNavigation(URL), verdict);
  });
  verdict->Settle([&] { Cancel = true; }, later);
}

void NavigationScreening::TitleChange(BrowserWindow& browser, LaterAnswer* later) {
  const int location = loc::kBrowserTitleChange;
  const auto verdict = std::make_shared<ScreeningVerdict>(reporter_, location);
  Trap(reporter_, location, [&] {
    std::string key;
    if (!UrlKey::ForTitleChange(browser.LocationURL(), key)) return;
    ++state_.counters.intURLsAccessed;
    Screen(key, verdict);
  });
  verdict->Settle([&] { browser.Quit(); }, later);
}

}  // namespace gobbleroo
