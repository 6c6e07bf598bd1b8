#pragma once

#include <QString>
#include <memory>

#include "CdpTargets.h"
#include "CdpWindow.h"
#include "PopUpPairing.h"

namespace gobbleroo {

// Finds the window that opened a new one, and whether the new one can be decided as it opens.
// A page leaving its own page may open windows (modifier clicks) that the browser reports with no
// opener and no click; one whose first document is a blob: page was still made by a page of the
// blob's origin, which is taken as its opener.
class PopUpOrigin {
 public:
  // Pairs window, new at address, with its opener (browserOpenerId: the one the browser names, may
  // be empty). True when it is a pop-up to decide now.
  static bool Pair(PopUpPairing& popUps, const CdpTargets& targets,
                   const std::shared_ptr<CdpWindow>& window, const QString& address,
                   const QString& browserOpenerId);
  // The origin of the page that made a blob: address, as "scheme://host[:port]/" (empty: address
  // is no blob: address, or names no origin).
  static QString MakerOf(const QString& address);
  // The newest listed window whose page is of origin ("scheme://host[:port]/"); null when none.
  static std::shared_ptr<CdpWindow> ShowingOrigin(const CdpTargets& targets, const QString& origin);
};

}  // namespace gobbleroo
