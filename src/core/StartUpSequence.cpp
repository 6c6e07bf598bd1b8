/*
 * Runs the start-up steps in a fixed order inside one Trap, choosing between a start hidden in the
 * tray and one with the main window shown.
 */
#include "StartUpSequence.h"

#include "ErrorLocation.h"
#include "ReportError.h"

namespace gobbleroo {

void StartUpSequence::Run(const Steps& steps, ErrorReporter& reporter) {
  bool online = false;
  // Once the online checks have begun, nothing may stop the start-up.
  const auto step = [&](const auto& action) {
    if (!online) return action();
    try {
      return action();
    } catch (...) {
      // The ignored step answers zero: a failed minimizeToTrayOnStartup shows the main window, a
      // failed showTips opens no tips, and a failed tutorial shows the tutorial.
      return decltype(action())();
    }
  };
  Trap(reporter, loc::kStartupInitialise, [&] {
    if (steps.autoUpdate() == 1) {
      steps.announceCheck();
      // Set before the checks run, so their own failure is ignored too.
      online = true;
      step(steps.onlineChecks);
    }
    step(steps.loadKeywordLists);
    step(steps.loadMainWindow);
    step(steps.loadLists);
    if (step(steps.minimizeToTrayOnStartup) == 1) {
      step(steps.hideMainWindow);
      step(steps.bringNewReleaseToFront);
    } else {
      step(steps.showMainWindow);
      if (step(steps.showTips) == 1) step(steps.showTipsWindow);
      step(steps.bringTipsToFront);
      if (step(steps.tutorial) == 0) step(steps.showTutorial);
      step(steps.bringNewReleaseToFront);
    }
    step(steps.closeSplash);
  });
}

}  // namespace gobbleroo
