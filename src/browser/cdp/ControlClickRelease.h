#pragma once

#include <QString>
#include <memory>

#include "CdpSession.h"
#include "CdpWindow.h"
#include "RefusalGuard.h"
#include "RequestInterception.h"
#include "browser/ControlClickGate.h"

namespace gobbleroo {

// The page the user's own Control-click asked for (in the page clicked in, or in the window the
// click opened) loads as the Control key lets it, even where the browser's rules refused it: the
// rules do not know the key. At the error page of that refusal the page is put to the window as
// the click's navigation, with Control held; let through, the browser is given a one-off allowance
// for that address in that tab, and the window goes there again with the referrer the click gave.
class ControlClickRelease {
 public:
  ControlClickRelease(CdpSession& session, RefusalGuard& refusals, RequestInterception& requests)
      : session_(session), refusals_(refusals), requests_(requests) {}

  // May be null: Control never counts.
  void SetControlClickGate(ControlClickGate* gate) { gate_ = gate; }
  // window shows the browser's error page for its page at unreachable, which the rules refused.
  void Refused(const std::shared_ptr<CdpWindow>& window, const QString& unreachable);
  // window, which the user's Control-click opened just now, goes to address, which the rules let
  // go. Where the hold sees its page, the hold counts it; elsewhere, with Control held, it is
  // counted here as the hold would, and recorded nowhere: the browser's events of it count nothing.
  void Opened(const std::shared_ptr<CdpWindow>& window, const QString& address);

 private:
  // Whether the hold pauses the documents of window (on the browser's session or its own).
  bool HoldsDocuments(const CdpWindow& window) const;
  // Puts address to window as the page of the user's Control-click, with Control held: false when
  // Control is no longer down or the screening refused it.
  bool PutWithControl(CdpWindow& window, const QString& address);

  CdpSession& session_;
  RefusalGuard& refusals_;
  RequestInterception& requests_;
  ControlClickGate* gate_ = nullptr;
};

}  // namespace gobbleroo
