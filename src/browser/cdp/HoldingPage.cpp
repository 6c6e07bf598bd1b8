#include "HoldingPage.h"

namespace gobbleroo {

namespace {

QString WithoutFragment(const QString& url) {
  const qsizetype hash = url.indexOf(QLatin1Char('#'));
  return hash < 0 ? url : url.left(hash);
}

}  // namespace

bool HoldingPage::IsHoldingPage(const QString& url) const {
  const QString& page = refusals_.HoldPage();
  return !page.isEmpty() && url.startsWith(page);
}

void HoldingPage::Held(const RefusalGuard::Held& held) {
  if (asking_.contains(held.address)) return;
  const std::shared_ptr<CdpWindow> window = find_(held.page, held.address);
  if (!window) return;  // its window is gone, and the holding page with it
  // The worker names frames its own way; the screening asks only whether it is the page.
  const FrameRef frame{held.top ? window->TargetId().toStdString() : std::string("held"), held.top};
  Ask(window, frame, held.address, held.post);
}

void HoldingPage::Ask(const std::shared_ptr<CdpWindow>& window, const FrameRef& frame,
                      const QString& address, bool post) {
  asking_.insert(address);
  const int round = round_;
  const int ended = refusals_.WorkerEnded();
  const std::weak_ptr<CdpWindow> held = window;
  const bool top = frame.topLevel;
  // A post was refused already; "let it load" lets the user send it again.
  auto answer = [this, round, address, post, ended, held, top](bool refuse) {
    if (round != round_ || !asking_.remove(address) || post) return;
    if (!refuse) {
      for (auto it = released_.begin(); it != released_.end();) {
        it = it->elapsed() >= kForgetMs ? released_.erase(it) : std::next(it);
      }
      released_[WithoutFragment(address)].start();
    }
    // The answer may have changed the rules (an address allowed now lets its window's requests
    // go): the address loads by the new ones.
    refusals_.WhenCurrent([this, address, refuse, ended, held, top] {
      std::function<void()> reopen;
      if (top && refusals_.WorkerEnded() != ended) reopen = [this, held] { Reopen(held); };
      refusals_.Answer(address, !refuse, std::move(reopen));
    });
  };
  bool cancel = false;
  LaterAnswer later(answer);
  {
    // As for the page of the user's Control-click, whose navigation the holding page took.
    const ControlClickGate::Opening byUser(controlClicks_,
                                           frame.topLevel && window->JustControlClicked());
    window->Raise([&](WebBrowserEvents& e) {
      // The worker that held it has told its navigation too, where it is counted and recorded.
      e.BeforeNavigate2(frame, address.toStdString(), kNavigationToldByBrowser, std::string(),
                        std::string(), std::string(), cancel, &later);
    });
  }
  if (!later.Taken() || cancel) answer(cancel);
}

void HoldingPage::Reopen(const std::weak_ptr<CdpWindow>& held) {
  const std::shared_ptr<CdpWindow> window = held.lock();
  if (!window || window->IsGone() || window->SessionId().isEmpty() || !Showing(*window)) return;
  cdp_.Command("Page.reload", {}, window->SessionId());
}

bool HoldingPage::TakeReleased(const QString& url) {
  const auto found = released_.find(WithoutFragment(url));
  if (found == released_.end()) return false;
  const bool fresh = found->elapsed() < kForgetMs;
  released_.erase(found);
  return fresh;
}

bool HoldingPage::Showing(CdpWindow& window) const {
  return IsHoldingPage(QString::fromStdString(window.LocationURL()));
}

void HoldingPage::Disconnected() {
  ++round_;
  asking_.clear();
  released_.clear();
}

}  // namespace gobbleroo
