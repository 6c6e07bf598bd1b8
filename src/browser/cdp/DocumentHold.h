#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "CdpSession.h"
#include "CdpTargets.h"
#include "CdpWindow.h"
#include "PageWatch.h"
#include "PopUpPairing.h"
#include "RefusalGuard.h"
#include "RequestInterception.h"
#include "WorkerImports.h"
#include "browser/ControlClickGate.h"

namespace gobbleroo {

// The requests the browser pauses, put to the windows: a document of a known window is
// BeforeNavigate2 on it, answered with what the handlers leave in Cancel; a pop-up's first document
// request decides the pop-up; every other request is put to the request screening. It also tells
// the browser what to pause: every request, or documents alone, as the refusals need, and on the
// sessions of the pages whose pop-up decisions are pending, the rest of their requests.
class DocumentHold {
 public:
  // How long a frame's document waits for the frame to be placed in its window.
  static constexpr int kFrameListMs = 2000;

  // Decides a pop-up on the window that opened it; true when it is eaten.
  using Decide = std::function<bool(const std::shared_ptr<CdpWindow>&)>;
  // Closes an eaten pop-up.
  using Close = std::function<void(const std::shared_ptr<CdpWindow>&)>;

  DocumentHold(CdpSession& session, CdpTargets& targets, PageWatch& pages, PopUpPairing& popUps,
               RequestInterception& requests, WorkerImports& workers, RefusalGuard& refusals,
               Decide decide, Close close)
      : session_(session),
        targets_(targets),
        pages_(pages),
        popUps_(popUps),
        requests_(requests),
        workers_(workers),
        refusals_(refusals),
        decide_(std::move(decide)),
        close_(std::move(close)) {}

  // May be null: Control never counts.
  void SetControlClickGate(ControlClickGate* gate) { controlClicks_ = gate; }
  // True for a document decided already (let go from the holding page): it goes unscreened.
  void SetReleased(std::function<bool(const QString& url)> released) {
    released_ = std::move(released);
  }

  // One Fetch.requestPaused, paused on session.
  void Paused(const QJsonObject& params, const QString& session);
  // Has the browser hold every request, or documents alone, as the refusals need, and the pages
  // whose pop-up decisions are pending the rest of their requests; then runs once that is in
  // force.
  void Update(std::function<void()> then = {});

 private:
  CdpSession& session_;
  CdpTargets& targets_;
  PageWatch& pages_;
  PopUpPairing& popUps_;
  RequestInterception& requests_;
  WorkerImports& workers_;
  RefusalGuard& refusals_;
  Decide decide_;
  Close close_;
  ControlClickGate* controlClicks_ = nullptr;
  std::function<bool(const QString&)> released_;
  QObject timers_;
};

}  // namespace gobbleroo
