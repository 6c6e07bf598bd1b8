#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "CdpMessage.h"

namespace gobbleroo {

// Keeps a new window waiting at the debugger while its pop-up decision is being made. Announcing
// the window lets events run (the window list's subscribers pump them), and a pop-up set up and
// let run before it is known to be eaten would fetch what its opener writes into it before it
// could be shut off.
class AttachHold {
 public:
  // The attachment of targetId that comes from now on waits until Release.
  void Hold(const QString& targetId) { held_.insert(targetId, std::nullopt); }
  // True when attached (a Target.attachedToTarget) is kept for later.
  bool Keep(const CdpMessage& attached);
  // Ends the hold of targetId (each Hold has its Release): the attachment that came meanwhile, if
  // one did.
  std::optional<CdpMessage> Release(const QString& targetId) { return held_.take(targetId); }

 private:
  QHash<QString, std::optional<CdpMessage>> held_;
};

}  // namespace gobbleroo
