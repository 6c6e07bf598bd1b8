#include "ControlClickRelease.h"

#include <QJsonObject>

namespace gobbleroo {

void ControlClickRelease::Refused(const std::shared_ptr<CdpWindow>& window,
                                  const QString& unreachable) {
  if (gate_ == nullptr || !window->JustControlClicked()) return;
  // The browser asks for no fragment; the allowance names the address it asks for.
  const QString address = unreachable.left(unreachable.indexOf(QLatin1Char('#')) < 0
                                               ? unreachable.size()
                                               : unreachable.indexOf(QLatin1Char('#')));
  bool cancel = false;
  {
    const ControlClickGate::Opening byUser(gate_, true);
    // Control let go already: the refusal stands, as the rules counted it.
    if (!gate_->ControlKeyDown()) return;
    const FrameRef top{window->TargetId().toStdString(), true};
    const std::string url = address.toStdString();
    window->Raise([&](WebBrowserEvents& e) {
      e.BeforeNavigate2(top, url, 0, std::string(), std::string(), std::string(), cancel, nullptr);
    });
  }
  if (cancel) return;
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
