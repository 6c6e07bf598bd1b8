#include "FirefoxTabs.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace gobbleroo {

namespace {

// Milliseconds on a clock that only goes forward.
std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FirefoxTabs::~FirefoxTabs() {
  for (const auto& tab : tabs_) tab->window->Detach();
}

std::shared_ptr<FirefoxTabs::Tab> FirefoxTabs::Find(int tabId) const {
  for (const auto& tab : tabs_) {
    if (tab->window->TabId() == tabId) return tab;
  }
  return nullptr;
}

std::shared_ptr<FirefoxTabs::Tab> FirefoxTabs::Ensure(int tabId) {
  if (auto known = Find(tabId)) return known;
  auto tab = std::make_shared<Tab>();
  tab->window = std::make_shared<FirefoxWindow>(tabId, nextHandle_++, [this](int id) {
    send_(QJsonObject{{QStringLiteral("close"), id}});
  });
  tabs_.push_back(tab);
  Announce(true);
  return tab;
}

void FirefoxTabs::Created(int tabId, const std::string& url) {
  const auto tab = Ensure(tabId);
  if (!url.empty()) tab->window->SetLocation(url);
}

void FirefoxTabs::OpenedBy(int tabId, int openerId, const std::string& url, bool atOnce) {
  const auto tab = Ensure(tabId);
  if (tab->openerId < 0 && tabId != openerId) {
    tab->openerId = openerId;
    tab->decided = false;
    // What the opener shows now: it may move on before the pop-up's first request.
    if (const auto opener = Find(openerId)) tab->openerLocation = opener->window->LocationURL();
  }
  if (!url.empty() && tab->window->LocationURL().empty()) tab->window->SetLocation(url);
  if (atOnce && !tab->decided) Decide(*tab);
}

void FirefoxTabs::Moved(int tabId, const std::string& url) {
  const auto tab = Find(tabId);
  // A pop-up that shows something without a page of its own (its opener wrote it) is decided now.
  if (tab && !tab->decided) Decide(*tab);
  if (!tab || tab->gone || tab->eaten) return;
  tab->window->SetLocation(url);
  tab->window->Raise([&](WebBrowserEvents& e) { e.NavigateComplete2(FrameRef{"0", true}, url); });
}

void FirefoxTabs::Titled(int tabId, const std::string& url, const std::string& title) {
  const auto tab = Find(tabId);
  if (tab && !tab->decided) Decide(*tab);
  if (!tab || tab->gone || tab->eaten) return;
  if (!url.empty()) tab->window->SetLocation(url);
  // A tab the user's Control-click opened shows what the user asked for.
  const ControlClickGate::Opening byUser(controlClicks_, tab->openedByControlClick);
  tab->window->Raise([&](WebBrowserEvents& e) { e.TitleChange(title); });
}

void FirefoxTabs::Document(int tabId, bool top, const std::string& frameId, const std::string& url,
                           bool& cancel, LaterAnswer* later) {
  const auto tab = Ensure(tabId);
  // Nothing of a pop-up goes anywhere before it is decided, frames included.
  if (!tab->decided && Decide(*tab)) {
    cancel = true;
    return;
  }
  if (tab->eaten) {
    cancel = true;
    return;
  }
  const FrameRef frame{top ? std::string("0") : frameId, top};
  // Control counts for the page of the user's Control-click, or the pop-up it opened, just after
  // the click; never for a frame.
  const ControlClickGate::Opening byUser(controlClicks_, top && JustControlClicked(*tab));
  tab->window->Raise([&](WebBrowserEvents& e) {
    e.BeforeNavigate2(frame, url, 0, std::string(), std::string(), std::string(), cancel, later);
  });
}

bool FirefoxTabs::Decide(Tab& tab) {
  tab.decided = true;
  const auto opener = Find(tab.openerId);
  bool cancel = false;
  if (opener) {
    WebBrowserPtr ppDisp;  // never handed back: the browser makes the tab itself
    // Judged by what the opener showed when it opened the pop-up, where that is known.
    FirefoxWindow& window = *opener->window;
    const std::string now = window.LocationURL();
    const std::string& asked = tab.openerLocation;
    if (!asked.empty()) window.SetLocation(asked);
    // Control counts for a pop-up only where the user's Control-click opened it: one click, one
    // tab.
    const std::int64_t click = opener->controlClick;
    const bool byUser = JustControlClicked(*opener);
    if (byUser) opener->controlClick = 0;
    {
      const ControlClickGate::Opening opening(controlClicks_, byUser);
      window.Raise([&](WebBrowserEvents& e) { e.NewWindow2(ppDisp, cancel); });
    }
    if (byUser && !cancel) {
      tab.openedByControlClick = true;
      tab.controlClick = click;
    }
    // Unless the events raised meanwhile moved it on.
    if (!asked.empty() && window.LocationURL() == asked) window.SetLocation(now);
  }
  tab.eaten = cancel;
  // The extension lets the pop-up's other requests go or refuses them, and removes an eaten one.
  send_(QJsonObject{{QStringLiteral("popUp"), tab.window->TabId()},
                    {QStringLiteral("eaten"), cancel}});
  ReleaseOpener(tab.openerId);
  return cancel;
}

void FirefoxTabs::DecideNow(int tabId) {
  const auto tab = Find(tabId);
  if (tab && !tab->decided) Decide(*tab);
}

void FirefoxTabs::ControlClicked(int tabId) {
  if (const auto tab = Find(tabId)) tab->controlClick = Now();
}

bool FirefoxTabs::JustControlClicked(const Tab& tab) {
  return tab.controlClick > 0 && Now() - tab.controlClick <= kControlClickMs;
}

bool FirefoxTabs::AwaitsPopUps(int openerId) const {
  return std::any_of(tabs_.begin(), tabs_.end(), [&](const auto& tab) {
    return tab->openerId == openerId && !tab->decided && !tab->gone;
  });
}

void FirefoxTabs::Removed(int tabId) {
  const auto tab = Find(tabId);
  if (!tab || tab->gone) return;
  tab->gone = true;
  // A pop-up is decided on the tab that opened it: an opener that closes right after opening stays
  // listed until then (or a while, for a pop-up that never asks).
  if (AwaitsPopUps(tabId)) {
    const std::weak_ptr<Tab> weak = tab;
    QTimer::singleShot(kOpenerGraceMs, &timers_, [this, weak] {
      if (const auto kept = weak.lock()) Remove(kept->window->TabId());
    });
    return;
  }
  const int openerId = tab->openerId;
  Remove(tabId);
  ReleaseOpener(openerId);
}

void FirefoxTabs::Remove(int tabId) {
  const auto it = std::find_if(tabs_.begin(), tabs_.end(),
                               [&](const auto& tab) { return tab->window->TabId() == tabId; });
  if (it == tabs_.end()) return;
  const std::shared_ptr<Tab> tab = *it;
  bool cancel = false;  // the tab is already gone; nothing can keep it
  tab->window->Raise([&](WebBrowserEvents& e) { e.WindowClosing(false, cancel); });
  // Handlers may have changed the list meanwhile.
  const auto still = std::find(tabs_.begin(), tabs_.end(), tab);
  if (still == tabs_.end()) return;
  tabs_.erase(still);
  tab->window->Detach();
  Announce(false);
}

void FirefoxTabs::ReleaseOpener(int openerId) {
  const auto opener = Find(openerId);
  if (opener && opener->gone && !AwaitsPopUps(openerId)) Remove(openerId);
}

void FirefoxTabs::Disconnected() {
  while (!tabs_.empty()) {
    const std::shared_ptr<Tab> tab = tabs_.back();
    tabs_.pop_back();
    tab->window->Detach();
    Announce(false);
  }
}

std::vector<WebBrowserPtr> FirefoxTabs::Windows() {
  std::vector<WebBrowserPtr> windows;
  for (const auto& tab : tabs_) windows.push_back(tab->window);
  return windows;
}

}  // namespace gobbleroo
