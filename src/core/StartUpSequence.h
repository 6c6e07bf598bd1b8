#pragma once

#include <functional>

#include "ports/ErrorReporter.h"

namespace gobbleroo {

// The initialisation that runs once, a second after the splash window opened. Each step is given
// by the caller. Until the online checks begin, a failure is reported and ends the sequence
// there; once they have begun, every failure is ignored and the next step runs.
class StartUpSequence {
 public:
  struct Steps {
    // "AutoUpdate" as a number (a value that is not one is thrown).
    std::function<double()> autoUpdate;
    // Shows "Checking for newer version" and lets it paint.
    std::function<void()> announceCheck;
    // The version check and the keyword-list download.
    std::function<void()> onlineChecks;
    std::function<void()> loadKeywordLists;
    // Shows the main window and reads the options.
    std::function<void()> loadMainWindow;
    // The five URL lists, which fill the list pages.
    std::function<void()> loadLists;
    // The in-memory "MinimizeToTrayOnStartup" the main window's load read.
    std::function<int()> minimizeToTrayOnStartup;
    std::function<void()> hideMainWindow;
    std::function<void()> showMainWindow;
    // The in-memory "ShowTips".
    std::function<int()> showTips;
    std::function<void()> showTipsWindow;
    std::function<void()> bringTipsToFront;
    // "Tutorial" as a number.
    std::function<double()> tutorial;
    std::function<void()> showTutorial;
    // Brings the new-version window to the front when it is on screen.
    std::function<void()> bringNewReleaseToFront;
    std::function<void()> closeSplash;
  };

  static void Run(const Steps& steps, ErrorReporter& reporter);
};

}  // namespace gobbleroo
