// The resident program: reads the settings, makes sure the lists folder exists, loads the keyword
// lists and the five URL lists, watches the protected browser, then runs until it is told to stop.
// "gobbleroo --browser [URL]" hands URL to the running program, which opens it in the protected
// browser; when no program runs, it starts one first. "gobbleroo --import-blocked FILE..." adds
// block lists to the blocked list (ImportCommand). "gobbleroo --demo" runs the program on a demo
// site of its own with throw-away lists and settings (Demo).
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "BrowserAddress.h"
#include "Demo.h"
#include "DemoSite.h"
#include "HandOver.h"
#include "ImportCommand.h"
#include "NativeHostRelay.h"
#include "Program.h"
#include "ProgramWindows.h"
#include "core/CommandLine.h"
#include "core/ErrorLocation.h"
#include "core/Failure.h"
#include "core/ProgramState.h"
#include "core/ReportError.h"
#include "core/online/VendorServer.h"
#include "core/online/VersionCheck.h"
#include "core/settings/Settings.h"
#include "platform/GuiKeyboardState.h"
#include "platform/HeapTrim.h"
#include "platform/QtHttpFetcher.h"
#include "platform/QtProcessLauncher.h"
#include "platform/QtSettingsStore.h"
#include "platform/SharedRandom.h"
#include "ui/dialogs/DesktopPageOpener.h"
#include "ui/dialogs/FrmErrors.h"
#include "ui/dialogs/FrmHelp.h"
#include "ui/dialogs/FrmMessages.h"
#include "ui/dialogs/FrmNewRelease.h"
#include "ui/dialogs/FrmSplash.h"
#include "ui/dialogs/FrmToolTips.h"
#include "ui/dialogs/FrmTutorial.h"
#include "ui/dialogs/MainWindowSketch.h"
#include "ui/dialogs/TutorialPictures.h"
#include "ui/main/FrmMain.h"
#include "ui/skin/HelpOpener.h"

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
  // exit, not quit: quit first asks every window to close, and the main window only hides.
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::exit(0); });
  std::signal(SIGINT, OnTerminate);
  std::signal(SIGTERM, OnTerminate);
}

// --help, --version and words we do not know are answered at once; -1 when the program runs.
int AnswerAtOnce(const CommandLine::Request& request) {
  switch (request.action) {
    case CommandLine::Action::kHelp:
      std::fputs(CommandLine::Usage().c_str(), stdout);
      return 0;
    case CommandLine::Action::kVersion:
      std::fputs(CommandLine::VersionMessage().c_str(), stdout);
      return 0;
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "gobbleroo: %s\n%s", request.problem.c_str(),
                   CommandLine::Usage().c_str());
      return 2;
    default:
      return -1;
  }
}

// "--protected-browser NAME": the user's choice, saved for the program's next start.
int ChooseBrowser(const std::string& name) {
  QtSettingsStore store;
  try {
    Settings(store).Write(SettingKey::kProtectedBrowser, name == "firefox" ? 1 : 0);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "gobbleroo: the choice cannot be saved: %s\n",
                 failure.Description().c_str());
    return 1;
  }
  std::printf("Gobbleroo protects %s from its next start on.\n",
              name == "firefox" ? "Firefox" : "Chromium");
  return 0;
}

// Qt takes options of its own (-platform NAME, -display NAME, ...) out of the command line; a
// command line that holds one is judged once Qt has taken them. Any other is answered before a
// window system is touched, so a mistake is told without a display.
bool HasQtOption(int argc, char* argv[]) {
  static const std::string kQtOptions =
      " platform platformpluginpath platformtheme plugin qmljsdebugger qwindowgeometry "
      "qwindowicon qwindowtitle reverse session display geometry style stylesheet widgetcount "
      "name title visual ncols cmap nograb dograb sync ";
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (word[0] != '-') continue;
    word += word[1] == '-' ? 2 : 1;
    if (kQtOptions.find(' ' + std::string(word) + ' ') != std::string::npos) return true;
  }
  return false;
}

// A second start while the program runs: the running one shows its main window, or, for the start
// at log-in, nothing shows at all.
int SecondStart(const CommandLine::Request& request, const QString& serverName,
                const std::string& root) {
  if (request.action == CommandLine::Action::kAutoStart) return 0;
  if (HandOver::Show(serverName)) return 0;
  std::fprintf(stderr, "Gobbleroo is already running for %s but does not answer\n", root.c_str());
  return 1;
}

// A failure before the splash: the error window stays until the user closes it, then the program
// ends with a failure status. Nobody can close it on the off-screen platform: the report is on
// standard error already.
int EndAfterErrorWindow(QApplication& app, const QWidget& errorWindow, bool headless) {
  if (headless || !errorWindow.isVisible()) return 1;
  QTimer closed;
  QObject::connect(&closed, &QTimer::timeout, &app, [&errorWindow] {
    if (!errorWindow.isVisible()) QCoreApplication::exit(1);
  });
  closed.start(200);
  app.exec();
  return 1;
}

// Where the keyword lists the program ships are looked for: beside the executable as an install
// lays them out (the build tree does too), then in the system's data folders.
std::vector<std::string> StartingListFolders() {
  std::vector<std::string> folders{
      (QCoreApplication::applicationDirPath() + QStringLiteral("/../share/gobbleroo/lists"))
          .toStdString()};
  for (const QString& data :
       QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    folders.push_back((data + QStringLiteral("/gobbleroo/lists")).toStdString());
  }
  return folders;
}

}  // namespace

int main(int argc, char* argv[]) {
  // A write to a browser that has died must fail, not end us.
  std::signal(SIGPIPE, SIG_IGN);
  // The protected Firefox starting our extension's host: no window, no settings.
  if (NativeHostRelay::IsHostStart(argc, argv)) return NativeHostRelay::Main();
  if (argc > 1 && std::strcmp(argv[1], "--import-blocked") == 0) {
    return ImportCommand::Main(argc, argv);
  }
  // Help, version and mistakes need no display, settings or data folder.
  const CommandLine::Request early = CommandLine::Parse({argv + 1, argv + argc});
  if (early.action == CommandLine::Action::kHelp || early.action == CommandLine::Action::kVersion ||
      (early.action == CommandLine::Action::kUsageError && !HasQtOption(argc, argv))) {
    return AnswerAtOnce(early);
  }
  if (early.action == CommandLine::Action::kChooseBrowser) return ChooseBrowser(early.address);
  Demo demo;
  if (early.action == CommandLine::Action::kDemo && !demo.Prepare()) return 1;
  // Without a display the program still runs, on the off-screen platform.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // The hand-over socket and the browser's pipes take descriptors; the soft limit is often far
  // below what the system allows.
  HandOver::RaiseFileLimit();
  QApplication app(argc, argv);
  // Windows are hidden, not closed, and the program lives on in the tray.
  app.setQuitOnLastWindowClosed(false);
  QuitOnSignals(app);

  // The words left after Qt took its own options (-platform, -display, ...).
  std::vector<std::string> words;
  for (const QString& word : app.arguments().mid(1)) {
    words.push_back(word.toLocal8Bit().toStdString());
  }
  const CommandLine::Request request = CommandLine::Parse(words);
  if (const int status = AnswerAtOnce(request); status >= 0) return status;
  const bool browserRequest = request.action == CommandLine::Action::kBrowser;
  const QString address = BrowserAddress::FromWord(QString::fromLocal8Bit(request.address.c_str()),
                                                   QDir::currentPath());

  QtHttpFetcher fetcher;
  const std::string server = VendorServer::Base(std::getenv("GOBBLEROO_SERVER"));
  const char* home = std::getenv("HOME");
  FrmErrors reporter(fetcher, server, home != nullptr ? home : "");
  QtSettingsStore store;
  Settings settings(store);
  const bool demoRun = request.action == CommandLine::Action::kDemo;
  const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
  if (demoRun) {
    Demo::WriteSettings(settings);
    Demo::SetBrowserFlags(headless);
  }
  const std::string root = DataRoot::Resolve(std::getenv("GOBBLEROO_HOME"),
                                             QCoreApplication::applicationDirPath().toStdString(),
                                             std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));

  std::string socketProblem;
  const QString serverName = HandOver::ServerName(root, &socketProblem);
  if (serverName.isEmpty()) {
    std::fprintf(stderr, "Gobbleroo: %s\n", socketProblem.c_str());
    return 1;
  }
  if (browserRequest) {
    return HandOver::Request(serverName, address, QString::fromStdString(request.browser));
  }

  // The auto-start gate, the lists folder and the tips switch.
  bool declined = false;
  bool started = false;
  std::int16_t showTips = 1;
  Trap(reporter, loc::kMain, [&] {
    if (request.action == CommandLine::Action::kAutoStart &&
        settings.ReadNumber(SettingKey::kRunAtWindowsStartup) == 0) {
      declined = true;
      return;
    }
    DataRoot::CreateListsFolder(root);
    showTips = settings.ReadInt16(SettingKey::kShowTips);
    started = true;
  });
  if (declined) return 0;
  if (!started) return EndAfterErrorWindow(app, reporter, headless);
  if (!demoRun && HandOver::Running(serverName)) return SecondStart(request, serverName, root);

  GuiKeyboardState keyboard;
  DesktopPageOpener opener;
  HelpOpener help(HelpOpener::HelpFolders(QString::fromStdString(root)), opener, reporter,
                  [](const QString& title, const QString& text) {
                    QMessageBox::warning(nullptr, title, text);
                  });
  // Nobody can answer a question on the off-screen platform.
  FrmMessages dialog(reporter, help, QGuiApplication::platformName() != QLatin1String("offscreen"));
  Program::Environment environment = Program::FromEnvironment(root);
  environment.hostProgram = QCoreApplication::applicationFilePath();
  Program program(environment, reporter, store, keyboard, dialog);
  program.State().options.ShowTips = showTips;
  program.State().sayings.LoadSayings(reporter);
  program.State().keywords.SetStartingFolders(StartingListFolders());

  SharedRandom random;
  QtProcessLauncher launcher;
  FrmMain* mainWindowShown = nullptr;
  FrmNewRelease newRelease(reporter);
  VersionCheck versionCheck(fetcher, dialog, newRelease, server, DataRoot::ListsFolder(root));
  FrmToolTips tips(reporter, help, settings, program.State().options.ShowTips, random);
  TutorialPictures pictures(reporter, help);
  // The tutorial shows the real main window on each of its tabs.
  pictures.SetMainWindowPicture([&](int tab) {
    if (mainWindowShown == nullptr) return MainWindowSketch::Draw(tab);
    const int selected = mainWindowShown->SelectedTab();
    mainWindowShown->lblTabs_Click(tab);
    const QPixmap picture = mainWindowShown->grab();
    mainWindowShown->lblTabs_Click(selected);
    return picture;
  });
  FrmTutorial tutorial(reporter, settings, [&](int page) { return pictures.Page(page); });
  FrmHelp about(reporter, help, QString::fromStdString(server + "/products/gobbleroo/details.asp"));
  FrmMain mainWindow({program.State(), settings, dialog, help, reporter,
                      [&](bool on) { program.SetMonitoring(on); },
                      [&](const QString& command, const QStringList& words) {
                        std::vector<std::string> list;
                        for (const QString& word : words) list.push_back(word.toStdString());
                        launcher.Start(command.toStdString(), list);
                      },
                      [&] { return QString::fromStdString(program.State().sayings.Pick(random)); },
                      [&] {
                        about.show();
                        about.raise();
                      },
                      [&] {
                        tutorial.show();
                        tutorial.raise();
                      },
                      [] { QCoreApplication::exit(0); }});
  mainWindowShown = &mainWindow;

  HandOver handOver(
      serverName, root, [&](const QString& url) { program.OpenBrowser(url); },
      [&](std::vector<std::string> keys, HandOver::ImportReply reply) {
        program.AfterLists([&program, keys = std::move(keys), reply = std::move(reply)]() mutable {
          reply(program.State().lists.AddBatch(ListCategory::kBlocked, std::move(keys)));
        });
      });
  handOver.OnOpenIn([&](const QString& browser, const QString& url) {
    program.OpenBrowser(url, browser == QLatin1String("firefox") ? Program::Which::kFirefox
                                                                 : Program::Which::kChromium);
  });
  if (!handOver.Listen()) {
    if (demoRun) {
      std::fprintf(stderr, "Gobbleroo is already running for %s\n", root.c_str());
      return 0;
    }
    return SecondStart(request, serverName, root);
  }
  // Until the start-up sequence has run, the main window is not loaded: it shows after.
  bool startUpDone = false;
  bool showWhenStarted = false;
  handOver.OnShow([&] {
    if (startUpDone) {
      mainWindow.Restore();
    } else {
      showWhenStarted = true;
    }
  });

  DemoSite site;
  if (demoRun) {
    if (!site.Listen()) {
      std::fprintf(stderr, "Gobbleroo: the demo site cannot listen on 127.0.0.1\n");
      return 1;
    }
    program.OpenBrowser(site.PageUrl());
    std::printf("Gobbleroo demo: %s\n", site.PageUrl().toLocal8Bit().constData());
    std::fflush(stdout);
  }
  if (demoRun && headless) {
    // Nobody watches: the counters once the page and its pop-up and frames had time to settle.
    site.onPageServed = [&app, &program, counted = false]() mutable {
      if (std::exchange(counted, true)) return;
      QTimer::singleShot(4000, &app, [&program] {
        std::fputs(Demo::Summary(program.State().counters).c_str(), stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    };
    QTimer::singleShot(60000, &app, [] {
      std::fputs("Gobbleroo: the protected browser never loaded the demo page\n", stderr);
      QCoreApplication::exit(1);
    });
  }
  if (demoRun && !headless) {
    // The browser opens over the window: bring the counters back in sight once the page is in.
    site.onPageServed = [&mainWindow, shown = false]() mutable {
      if (std::exchange(shown, true)) return;
      QTimer::singleShot(2500, &mainWindow, [&mainWindow] { mainWindow.Restore(); });
    };
  }

  HeapTrim heapTrim;
  FrmSplash splash;
  ProgramWindows windows(splash, versionCheck, mainWindow, tips, tutorial, newRelease);
  QObject::connect(&splash.InitializeTimer(), &QTimer::timeout, &app, [&] {
    program.StartUp(windows);
    startUpDone = true;
    if (showWhenStarted) mainWindow.Restore();
  });
  splash.show();
  return app.exec();
}
