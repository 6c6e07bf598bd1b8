#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "app/Program.h"
#include "core/ports/StartUpWindows.h"
#include "core/settings/Settings.h"
#include "gui/GuiSupport.h"
#include "ui/main/FrmMain.h"

namespace gobbleroo::test {

// The windows of a program an end-to-end test starts: the real main window, whose load switches
// monitoring on and reads the options as the executable's does, and in place of the splash, the
// online checks, the tips, the tutorial and the new-version window a record of what was asked.
class FixtureWindows : public StartUpWindows {
 public:
  FixtureWindows(Program& program, SettingsStore& store, MessageDialog& dialog,
                 ErrorReporter& reporter, const std::string& root);

  void AnnounceCheck() override { asked.push_back("AnnounceCheck"); }
  void RunOnlineChecks() override { asked.push_back("RunOnlineChecks"); }
  void LoadMainWindow() override;
  void HideMainWindow() override;
  void ShowMainWindow() override;
  void ShowTips() override { asked.push_back("ShowTips"); }
  void BringTipsToFront() override {}
  void ShowTutorial() override { asked.push_back("ShowTutorial"); }
  void BringNewReleaseToFront() override {}
  void CloseSplash() override { asked.push_back("CloseSplash"); }

  FrmMain& MainWindow() { return mainWindow_; }

  // The steps asked for, in order (those that only bring a window forward left out).
  std::vector<std::string> asked;
  // The commands the main window started ("net stop Messenger"), never run.
  QStringList commands;

 private:
  Settings settings_;
  RecordingOpener opener_;
  Warnings warnings_;
  HelpOpener help_;
  FrmMain mainWindow_;
};

}  // namespace gobbleroo::test
