#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "CdpSession.h"
#include "CdpWindow.h"
#include "RefusalGuard.h"
#include "browser/ControlClickGate.h"

namespace gobbleroo {

// The documents the browser's rules hold for the user (a notify entry, a keyword): a GET is sent to
// the extension's holding page, whose address names the held one; a posted form is refused. The
// extension's worker tells each; it is BeforeNavigate2 on the window it belongs to, once, answered
// through the worker: the held address replaces the holding page, or the holding page stays. The
// rules catch more than the questions ask about; those are let go at once.
class HoldingPage {
 public:
  // How long a released address may take to reach the browser's pause of documents.
  static constexpr int kForgetMs = 10000;
  // The window that showed page when address was held there (page may be empty: not known).
  using FindWindow =
      std::function<std::shared_ptr<CdpWindow>(const QString& page, const QString& address)>;

  HoldingPage(CdpSession& session, RefusalGuard& refusals, FindWindow find)
      : cdp_(session), refusals_(refusals), find_(std::move(find)) {
    refusals_.OnHeld([this](const RefusalGuard::Held& held) { Held(held); });
  }

  // May be null: Control never counts.
  void SetControlClickGate(ControlClickGate* gate) { controlClicks_ = gate; }
  // url is the holding page (or not).
  bool IsHoldingPage(const QString& url) const;
  // True, once, for an address just released from the holding page: it was decided already.
  bool TakeReleased(const QString& url);
  // The window shows the holding page: its title is the program's, not the page's.
  bool Showing(CdpWindow& window) const;
  // The connection ended: questions still open are answered into nothing.
  void Disconnected();

 private:
  // Asked about once, however often it is held while the question is open.
  void Held(const RefusalGuard::Held& held);
  void Ask(const std::shared_ptr<CdpWindow>& window, const FrameRef& frame, const QString& address,
           bool post);

  // The worker's process ended since window's question was asked: its holding page went with it
  // and can take no answer. Loaded again, it takes the one the worker keeps for it.
  void Reopen(const std::weak_ptr<CdpWindow>& window);

  CdpSession& cdp_;
  RefusalGuard& refusals_;
  FindWindow find_;
  ControlClickGate* controlClicks_ = nullptr;
  QSet<QString> asking_;  // held addresses whose answer is awaited
  int round_ = 0;
  QHash<QString, QElapsedTimer> released_;  // addresses let go lately, without their fragment
};

}  // namespace gobbleroo
