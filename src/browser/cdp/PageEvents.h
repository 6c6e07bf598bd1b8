#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "CdpMessage.h"
#include "CdpSession.h"
#include "CdpTargets.h"
#include "CdpWindow.h"
#include "ControlClickRelease.h"
#include "HoldingPage.h"
#include "PageWatch.h"
#include "PopUpPairing.h"
#include "RequestInterception.h"
#include "browser/ControlClickGate.h"

namespace gobbleroo {

// What a page's own session tells about it besides its window's events (what it asks for in new
// windows, its frames and where they went), and the downloads its frames start, raised on its
// window. A pop-up whose page came without a request is decided here.
class PageEvents {
 public:
  using Decide = std::function<bool(const std::shared_ptr<CdpWindow>&)>;
  using Close = std::function<void(const std::shared_ptr<CdpWindow>&)>;

  // decide: decides a pop-up on its opener, true when it is eaten; close: closes an eaten one.
  PageEvents(CdpSession& session, CdpTargets& targets, PopUpPairing& popUps, PageWatch& pages,
             RequestInterception& requests, ControlClickRelease& released, HoldingPage& holding,
             Decide decide, Close close)
      : session_(session),
        targets_(targets),
        popUps_(popUps),
        pages_(pages),
        requests_(requests),
        released_(released),
        holding_(holding),
        decide_(std::move(decide)),
        close_(std::move(close)) {}

  void SetControlClickGate(ControlClickGate* gate) { controlClicks_ = gate; }

  // A Page. event, or a binding called that is not the extension's worker's.
  void Raise(const CdpMessage& message);
  void Download(const QJsonObject& params);
  // The tab a Control-click opens may show the error page of its refused page before its session
  // is watched: no event tells of it then.
  void ShownBeforeWatched(const std::shared_ptr<CdpWindow>& window, const QString& session);

 private:
  void FrameNavigated(const QString& page, const QJsonObject& frame);

  CdpSession& session_;
  CdpTargets& targets_;
  PopUpPairing& popUps_;
  PageWatch& pages_;
  RequestInterception& requests_;
  ControlClickRelease& released_;
  HoldingPage& holding_;
  Decide decide_;
  Close close_;
  ControlClickGate* controlClicks_ = nullptr;
};

}  // namespace gobbleroo
