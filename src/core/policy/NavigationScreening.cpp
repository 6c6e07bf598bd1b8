/*
 * Decides whether an address may load, and keeps the lists and counters in step with that
 * decision. The event handlers turn the address into a key and run the screening steps inside
 * Trap. The first step that applies settles it: Control key, ad mode, allowed, blocked, notify,
 * then keywords. A step can refuse at once, let go, or leave a shared verdict in asked, which the
 * handler settles afterwards and the user's answer fills. Decide and Navigated split the work of
 * BeforeNavigate2: the first decides, the second counts and records what was let go without a
 * question.
 */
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

bool NavigationScreening::Screen(const std::string& key, int location, Verdict& asked,
                                 bool record) {
  // Holding Control lets anything through, unrecorded.
  if (keyboard_.ControlKeyDown()) return false;
  if (!UrlKey::IsScreened(key)) return false;
  UrlListStore& lists = state_.lists;
  Counters& counters = state_.counters;
  if (state_.options.Ads() != AdBlocking::kAllExceptAllowed) {
    if (!record) return false;
    // Recording only; counted on every event, also for keys already listed.
    lists.AddURL(key, ListCategory::kNew);
    ++counters.intNewURLs;
    return false;
  }
  lists.PrefetchLookups(key);
  // Tested before the blocked list, so a key found by both goes through.
  if (lists.IsAllowedURL(key)) return false;
  if (lists.IsBlockedURL(key)) {
    ++counters.intAdsBlocked;
    return true;
  }
  if (lists.IsNotifyURL(key)) {
    // Reached only for notify keys: answer 2 leaves the key on that list and adds it to the
    // overrides, which is what stops the question from coming back.
    if (lists.IsOverrideURL(key)) return false;
    // Nobody to ask: through this once, and nothing is filed for the user.
    if (!dialog_.CanAsk()) return false;
    // Shared by the event and the answer callback, because the event returns before the user
    // answers. The callback also holds this, so the object must outlive every waiting question.
    const auto verdict = std::make_shared<ScreeningVerdict>(reporter_, location);
    dialog_.AskLater(
        MessageDialog::Display::kNotify, NotifyMessage(key), key, [this, key, verdict](int answer) {
          // A failure while filing lets the address through, as on the event.
          bool refuse = false;
          Trap(reporter_, verdict->Location(), [&] { refuse = FileNotifyAnswer(key, answer); });
          verdict->Give(refuse);
        });
    // Set only after AskLater returned: if that throws, asked stays empty and the handler has
    // nothing to settle.
    asked = verdict;
    return false;
  }
  // Most addresses meet no keyword: they are decided here, without a question.
  const KeywordPrompts::Hits hits = prompts_.Find(key);
  if (!hits.Any()) {
    if (record) RecordNew(key);
    return false;
  }
  const auto verdict = std::make_shared<ScreeningVerdict>(reporter_, location);
  prompts_.Ask(key, hits, [this, key, verdict](bool refuse) {
    if (refuse) {
      verdict->Give(true);
      ++state_.counters.intNewURLs;
      return;
    }
    // Let through, also when recording fails.
    Trap(reporter_, verdict->Location(), [&] { RecordNew(key); });
    verdict->Give(false);
  });
  // The callback may already have run inside Ask, for instance when a prompt fails before it is
  // shown; the verdict then holds its answer by now.
  asked = verdict;
  return false;
}

void NavigationScreening::RecordNew(const std::string& key) {
  UrlListStore& lists = state_.lists;
  // Keeps intNewURLs to first sightings: three visits to a key that gets listed add 1 here, but 3
  // in the recording-only mode, which has no such test.
  if (lists.IsNewURL(key)) return;
  lists.AddURL(key, ListCategory::kNew);
  ++state_.counters.intNewURLs;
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
  // Any answer other than 1 or 2 blocks. The request is refused even when the blocked list is
  // full; the key then stays on the notify list and is asked about again.
  MoveFromNotify(key, ListCategory::kBlocked);
  return true;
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
  Verdict asked;
  Trap(reporter_, location, [&] {
    ++state_.counters.intURLsAccessed;
    // Cancel is only ever raised, so a true that came in survives an address that is let go.
    if (Screen(UrlKey::ForNavigation(URL), location, asked)) Cancel = true;
  });
  if (asked) asked->Settle([&] { Cancel = true; }, later);
}

void NavigationScreening::Decide(const std::string& URL, bool& Cancel, LaterAnswer* later) {
  const int location = loc::kBrowserBeforeNavigate2;
  Verdict asked;
  Trap(reporter_, location, [&] {
    // With record false a blocked key still raises intAdsBlocked, and a keyword answer still
    // records the key.
    if (Screen(UrlKey::ForNavigation(URL), location, asked, false)) Cancel = true;
  });
  if (asked) asked->Settle([&] { Cancel = true; }, later);
}

void NavigationScreening::Navigated(const std::string& URL) {
  Trap(reporter_, loc::kBrowserBeforeNavigate2, [&] {
    const std::string key = UrlKey::ForNavigation(URL);
    if (!UrlKey::IsScreened(key)) return;
    ++state_.counters.intURLsAccessed;
    // Comes after the count: an address opened with Control held is counted but not recorded.
    if (keyboard_.ControlKeyDown()) return;
    UrlListStore& lists = state_.lists;
    if (state_.options.Ads() != AdBlocking::kAllExceptAllowed) {
      lists.AddURL(key, ListCategory::kNew);
      ++state_.counters.intNewURLs;
      return;
    }
    lists.PrefetchLookups(key);
    if (lists.IsAllowedURL(key) || lists.IsBlockedURL(key) || lists.IsNotifyURL(key)) return;
    // One that meets a keyword was asked about; the answer records it.
    if (prompts_.Find(key).Any()) return;
    RecordNew(key);
  });
}

void NavigationScreening::TitleChange(BrowserWindow& browser, LaterAnswer* later) {
  const int location = loc::kBrowserTitleChange;
  Verdict asked;
  Trap(reporter_, location, [&] {
    std::string key;
    if (!UrlKey::ForTitleChange(browser.LocationURL(), key)) return;
    ++state_.counters.intURLsAccessed;
    if (Screen(key, location, asked)) browser.Quit();
  });
  // Outside the Trap above, so a question that was asked is settled after screening has ended.
  if (asked) asked->Settle([&] { browser.Quit(); }, later);
}

}  // namespace gobbleroo
