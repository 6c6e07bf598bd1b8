#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

#include "CdpSession.h"
#include "CdpTargets.h"
#include "CdpWindow.h"

namespace gobbleroo {

// Opens the windows the program asks for. Each opens blank and goes to its address once its
// session is set up: a service worker could otherwise make its first page before the bypass
// holds. Addresses asked for before monitoring is in place wait for it.
class WindowOpener {
 public:
  using Gate = std::function<void(std::function<void()>)>;

  WindowOpener(CdpSession& session, const CdpTargets& targets)
      : session_(session), targets_(targets) {}

  // Each first address goes through gate: the browser's rules take a list change a moment after
  // it, and a page that went before would load by the old ones.
  void SetGate(Gate gate) { gate_ = std::move(gate); }

  void Open(const QString& address);
  // Monitoring is in place (the waiting addresses open now), or not yet.
  void SetReady(bool ready);
  bool IsReady() const { return ready_; }
  // The window is known, or its session is set up: it goes to its first address once both hold.
  void GoToFirstAddress(const std::shared_ptr<CdpWindow>& window);
  void Forget(const QString& targetId) { toNavigate_.remove(targetId); }
  // The connection ended: no window we opened will go anywhere now.
  void Disconnected();

 private:
  CdpSession& session_;
  const CdpTargets& targets_;
  Gate gate_;
  bool ready_ = false;
  QStringList toOpen_;
  QHash<QString, QString> toNavigate_;  // window we opened -> its first address
};

}  // namespace gobbleroo
