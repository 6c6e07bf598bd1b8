/*
 * Turns each start-up step into a call on the window or check that does it. The object keeps
 * references and owns nothing, so the windows and the version check must outlive it.
 */
#pragma once

#include "core/online/VersionCheck.h"
#include "core/ports/StartUpWindows.h"
#include "ui/dialogs/FrmNewRelease.h"
#include "ui/dialogs/FrmSplash.h"
#include "ui/dialogs/FrmToolTips.h"
#include "ui/dialogs/FrmTutorial.h"
#include "ui/main/FrmMain.h"

namespace gobbleroo {

// The executable's own windows, as the start-up asks for them.
class ProgramWindows : public StartUpWindows {
 public:
  ProgramWindows(FrmSplash& splash, VersionCheck& versionCheck, FrmMain& mainWindow,
                 FrmToolTips& tips, FrmTutorial& tutorial, FrmNewRelease& newRelease)
      : splash_(splash),
        versionCheck_(versionCheck),
        mainWindow_(mainWindow),
        tips_(tips),
        tutorial_(tutorial),
        newRelease_(newRelease) {}

  void AnnounceCheck() override;
  void RunOnlineChecks() override { versionCheck_.Run(); }
  void LoadMainWindow() override { mainWindow_.Load(); }
  void HideMainWindow() override { mainWindow_.HideToTray(); }
  void ShowMainWindow() override;
  // Shows without raising; BringTipsToFront is a separate, later step.
  void ShowTips() override { tips_.show(); }
  void BringTipsToFront() override;
  void ShowTutorial() override;
  // Nothing in this class shows the new release window: it is raised only when something else has
  // made it visible.
  void BringNewReleaseToFront() override;
  void CloseSplash() override { splash_.close(); }

 private:
  FrmSplash& splash_;
  VersionCheck& versionCheck_;
  FrmMain& mainWindow_;
  FrmToolTips& tips_;
  FrmTutorial& tutorial_;
  FrmNewRelease& newRelease_;
};

}  // namespace gobbleroo
