#pragma once

namespace gobbleroo {

// What the start-up asks of the windows around the program: the splash and the online checks it
// announces, the main window (whose load switches monitoring on and reads the options), the tips,
// the tutorial and the new-version window.
class StartUpWindows {
 public:
  virtual ~StartUpWindows() = default;
  // Shows "Checking for newer version" and lets it paint.
  virtual void AnnounceCheck() = 0;
  // The version check and the keyword-list download.
  virtual void RunOnlineChecks() = 0;
  // The main window's load: monitoring on, the window shown, the options read into memory.
  virtual void LoadMainWindow() = 0;
  virtual void HideMainWindow() = 0;
  virtual void ShowMainWindow() = 0;
  virtual void ShowTips() = 0;
  virtual void BringTipsToFront() = 0;
  virtual void ShowTutorial() = 0;
  // Brings the new-version window to the front when it is on screen.
  virtual void BringNewReleaseToFront() = 0;
  virtual void CloseSplash() = 0;
};

}  // namespace gobbleroo
