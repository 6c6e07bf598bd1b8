#include "FixtureWindows.h"

namespace gobbleroo::test {

FixtureWindows::FixtureWindows(Program& program, SettingsStore& store, MessageDialog& dialog,
                               ErrorReporter& reporter, const std::string& root)
    : settings_(store),
      help_({QString::fromStdString(root + "/help")}, opener_, reporter, warnings_.Recorder()),
      mainWindow_(FrmMain::Services{program.State(), settings_, dialog, help_, reporter,
                                    [&program](bool on) { program.SetMonitoring(on); },
                                    [this](const QString& command, const QStringList& words) {
                                      commands.append(command + QLatin1Char(' ') +
                                                      words.join(QLatin1Char(' ')));
                                    },
                                    [] { return QString(); }, [] {}, [] {}, [] {}}) {}

void FixtureWindows::LoadMainWindow() {
  asked.push_back("LoadMainWindow");
  mainWindow_.Load();
}

void FixtureWindows::HideMainWindow() {
  asked.push_back("HideMainWindow");
  mainWindow_.HideToTray();
}

void FixtureWindows::ShowMainWindow() {
  asked.push_back("ShowMainWindow");
  mainWindow_.show();
}

}  // namespace gobbleroo::test
