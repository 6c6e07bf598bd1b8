// The resident program: reads the settings, makes sure the lists folder exists, loads the keyword
// lists and the five URL lists, then runs until it is told to stop.
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

#include "core/ErrorLocation.h"
#include "core/ProgramState.h"
#include "core/ReportError.h"
#include "core/settings/Settings.h"
#include "platform/QtSettingsStore.h"
#include "platform/StderrErrorReporter.h"

namespace {

using namespace gobbleroo;

int g_signalPipe[2] = {-1, -1};

void OnTerminate(int) {
  const char byte = 1;
  if (::write(g_signalPipe[1], &byte, 1) < 0) {
    // Nothing to do in a signal handler.
  }
}

// Ends the event loop on SIGINT or SIGTERM.
void QuitOnSignals(QCoreApplication& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  std::signal(SIGINT, OnTerminate);
  std::signal(SIGTERM, OnTerminate);
}

}  // namespace

int main(int argc, char* argv[]) {
  std::signal(SIGPIPE, SIG_IGN);
  QCoreApplication app(argc, argv);
  QuitOnSignals(app);

  StderrErrorReporter reporter;
  QtSettingsStore store;
  Settings settings(store);
  const std::string root =
      DataRoot::Resolve(std::getenv("GOBBLEROO_HOME"),
                        QCoreApplication::applicationDirPath().toStdString(),
                        std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  ProgramState state(reporter, root);

  // The auto-start gate, the lists folder and the tips switch.
  bool started = false;
  Trap(reporter, loc::kMain, [&] {
    const QString commandLine = app.arguments().mid(1).join(QLatin1Char(' ')).toLower();
    if (commandLine == QLatin1String("/startup") &&
        settings.ReadNumber(SettingKey::kRunAtWindowsStartup) == 0) {
      return;
    }
    DataRoot::CreateListsFolder(root);
    state.options.ShowTips = settings.ReadInt16(SettingKey::kShowTips);
    started = true;
  });
  if (!started) return 0;

  QTimer::singleShot(1000, &app, [&] {
    state.keywords.LoadLearnList();
    state.keywords.LoadNaughtyList();
    Trap(reporter, loc::kMainWindowLoad, [&] { settings.ReadOptions(state.options); });
    for (const char* category : {"ALLOWED", "BLOCKED", "NOTIFY", "NEW", "OVERRIDE"}) {
      state.lists.LoadList(category);
    }
  });
  return app.exec();
}
