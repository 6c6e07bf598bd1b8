#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "CdpMessage.h"
#include "CdpSession.h"
#include "CdpTargets.h"
#include "CdpWindow.h"
#include "PopUpPairing.h"

namespace gobbleroo {

// What the adapter watches on the session of each page (and of each of its out-of-process
// frames), and the window events that session reports: progress, loading, the end of the
// document, moves within it, and each new title, which an observer of ours installed in every
// document tells through a binding, and each click the user makes with Control held.
class PageWatch {
 public:
  static constexpr const char* kTitleBinding = "gobblerooTitleChanged";
  static constexpr const char* kControlClickBinding = "gobblerooControlClick";
  static constexpr const char* kWorld = "gobbleroo";

  PageWatch(CdpSession& session, CdpTargets& targets, const PopUpPairing& popUps)
      : session_(session), targets_(targets), popUps_(popUps) {}

  // Sets up the session attached to page (top) or to one of its frames. setUp (may be empty)
  // is told when the page's navigations and requests are screened.
  void SetUp(const std::shared_ptr<CdpWindow>& page, const QString& sessionId, bool top,
             const CdpSession::Reply& setUp);
  // The frames of out-of-process frames are being listed: a frame made before its session was
  // watched (a sandboxed document's own frames) is told by no event. then runs once they are.
  bool ListingFrames() const { return listing_ > 0; }
  void WhenFramesListed(std::function<void()> then) { listed_.push_back(std::move(then)); }
  // The connection ended: no list will come.
  void Disconnected();
  // The page of sessionId fetches nothing more, not even what another page writes into it.
  void ShutOff(const QString& sessionId);
  // Raises on page the window event message reports; false when it reports none of them.
  bool Raise(const CdpMessage& message, CdpWindow& page);

 private:
  CdpSession& session_;
  CdpTargets& targets_;
  const PopUpPairing& popUps_;
  int listing_ = 0;
  std::vector<std::function<void()>> listed_;
};

}  // namespace gobbleroo
