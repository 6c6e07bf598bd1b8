#include "ControlClickRelease.h"

#include <QJsonObject>

namespace gobbleroo {

namespace {

// The browser asks for no fragment.
QString Requested(const QString& address) {
  return address.section(QLatin1Char('#'), 0, 0);
}

}  // namespace

void ControlClickRelease::Opened(const std::shared_ptr<CdpWindow>& window, const QString& address) {
  if (gate_ == nullptr || address.isEmpty() || HoldsDocuments(*window)) return;
  // A refused page is put to the window at its error page; a held one waits for the user.
  if (requests_.RefusesPage(address) || requests_.HoldsPage(address)) return;
  if (PutWithControl(*window, address)) refusals_.Navigations().Skip(address);
}

bool ControlClickRelease::PutWithControl(CdpWindow& window, const QString& address) {
  const ControlClickGate::Opening byUser(gate_, true);
  // Control let go already: the page is screened as any other.
  if (!gate_->ControlKeyDown()) return false;
  bool cancel = false;
  const FrameRef top{window.TargetId().toStdString(), true};
  const std::string url = address.toStdString();
  window.Raise([&](WebBrowserEvents& e) {
    e.BeforeNavigate2(top, url, 0, std::string(), std::string(), std::string(), cancel, nullptr);
  });
  return !cancel;
}

bool ControlClickRelease::HoldsDocuments(const CdpWindow& window) const {
  using Pausing = RequestInterception::Pausing;
  const auto holds = [this](const QString& session) {
    const Pausing hold = requests_.HoldOf(session);
    return hold == Pausing::kDocuments || hold == Pausing::kEveryRequest;
  };
  return holds({}) || (!window.SessionId().isEmpty() && holds(window.SessionId()));
}

void ControlClickRelease::Refused(const std::shared_ptr<CdpWindow>& window,
                                  const QString& unreachable) {
  if (gate_ == nullptr || !window->JustControlClicked()) return;
  // The allowance names the address the browser asks for.
  const QString address = Requested(unreachable);
  // Control let go already, or refused: the refusal stands, as the rules counted it.
  if (!PutWithControl(*window, address)) return;
  // Counted where it was put to the window: the browser's events of the refused page, and of its
  // load past the rules, count nothing.
  refusals_.Navigations().Skip(address);
  // One click, one page: a script's move right after it is screened as ever.
  const std::string referrer = window->ControlClickFrom();
  window->NoteControlClick(0);
  const std::weak_ptr<CdpWindow> weak = window;
  refusals_.AllowOnce(
      address, [this, weak, address, referrer, connection = session_.Connection()](bool allowed) {
        const auto shown = weak.lock();
        if (!allowed || !shown || shown->IsGone() || shown->SessionId().isEmpty() ||
            session_.Connection() != connection) {
          return;
        }
        shown->SetControlRelease(address.toStdString());
        refusals_.Navigations().Skip(address);
        QJsonObject params{{"url", address}};
        if (!referrer.empty()) params.insert("referrer", QString::fromStdString(referrer));
        session_.Command("Page.navigate", params, shown->SessionId());
      });
}

}  // namespace gobbleroo
