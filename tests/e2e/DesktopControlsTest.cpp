#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <string>
#include <vector>

#include "RealDesktop.h"
#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// The real program with its main window shown on a real X desktop, worked with the real pointer,
// wheel and keyboard.
class DesktopControlsTest : public ::testing::Test {
 protected:
  DesktopControlsTest() {
    ::chmod(runtime.Path().c_str(), 0700);
    QDir().mkpath(QString::fromStdString(home / "lists"));
    WriteFile(config / "Gobbleroo2004.ini",
              "[Settings]\nShowTips=0\nTutorial=1\nMinimizeToTrayOnStartup=0\n"
              "MinimizeToTrayOnExit=0\nAutoUpdate=0\n");
  }
  ~DesktopControlsTest() override { RealDesktop::End(program, 15000); }

  // Starts the program on the desktop and waits for its main window with the options loaded.
  void StartProgram() {
    QProcessEnvironment env =
        desktop.ProgramEnvironment(home.Path(), config.Path(), runtime.Path());
    // No browser is needed here.
    env.insert("GOBBLEROO_CHROMIUM", "/bin/false");
    // The desktop's session bus library leaves a block behind at exit; the ending is what is
    // tested here.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0"));
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(GOBBLEROO_EXECUTABLE), {});
    EXPECT_TRUE(program.waitForStarted(10000));
    // The load writes the boxes' values back; what it wrote is the starting point. The splash
    // (of the same name) is gone by then.
    EXPECT_TRUE(WaitUntil(
        [&] { return Settings().find("RunAtWindowsStartup") != std::string::npos; }, 30000));
    Settle(500);
    const QStringList windows = desktop.Windows(QStringLiteral("^Gobbleroo 2004$"));
    EXPECT_EQ(windows.size(), 1) << windows.join(' ').toStdString();
    main = windows.value(0);
  }

  // A click on the stats panel: the window is active, and no control took the focus.
  void Activate() {
    desktop.PointAt(main, kStatsX, kStatsY);
    desktop.Click(1);
    ASSERT_TRUE(WaitUntil([&] { return desktop.Active() == main; }, 5000));
    Settle(200);
  }
  std::string Settings() const { return ReadFile(config / "Gobbleroo2004.ini"); }
  // The standard error the program wrote so far.
  QString Errors() {
    errors += QString::fromLocal8Bit(program.readAllStandardError());
    return errors;
  }

  // Where the controls sit in the main window.
  static constexpr int kPopUpModeX = 334, kPopUpModeY = 136;
  static constexpr int kAdModeX = 334, kAdModeY = 176;
  // The stats panel: a click there activates the window and gives no control the focus.
  static constexpr int kStatsX = 100, kStatsY = 180;

  RealDesktop desktop;
  TempDir home;
  TempDir config;
  TempDir runtime;
  QProcess program;
  QString main;
  QString errors;
};

TEST_F(DesktopControlsTest, TheWheelAndStrayKeysLeaveASelectorNobodyClickedAlone) {
  if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
  StartProgram();
  ASSERT_FALSE(main.isEmpty());
  Activate();
  const std::string before = Settings();
  for (const auto& [x, y] : {std::pair{kPopUpModeX, kPopUpModeY}, std::pair{kAdModeX, kAdModeY}}) {
    desktop.PointAt(main, x, y);
    for (int button : {5, 5, 4, 5}) desktop.Click(button);
    desktop.Keys({"d", "Down", "End", "Next", "Up", "Home", "Prior", "space"});
    Settle(300);
    EXPECT_EQ(Settings(), before) << "at " << x << ", " << y;
  }
}

TEST_F(DesktopControlsTest, ASelectorTheUserClickedTurnsWithTheWheelUntilTheFocusLeavesIt) {
  if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
  StartProgram();
  ASSERT_FALSE(main.isEmpty());
  Activate();
  const std::string before = Settings();
  // A click opens the list; Escape closes it with the mode as it was.
  desktop.PointAt(main, kAdModeX, kAdModeY);
  desktop.Click(1);
  Settle(300);
  desktop.Keys({"Escape"});
  Settle(300);
  EXPECT_EQ(Settings(), before);
  desktop.Click(5);
  EXPECT_TRUE(WaitUntil([&] { return Settings().find("AdMode=2") != std::string::npos; }, 5000))
      << Settings();
  desktop.Keys({"Up"});
  EXPECT_TRUE(WaitUntil([&] { return Settings().find("AdMode=1") != std::string::npos; }, 5000))
      << Settings();
  // Tab takes the focus on to the next control: the wheel turns the selector no more.
  desktop.Keys({"Tab"});
  const std::string afterTab = Settings();
  desktop.Click(5);
  desktop.Click(5);
  Settle(300);
  EXPECT_EQ(Settings(), afterTab);
}

TEST_F(DesktopControlsTest, TwoKeysEmptyAFullListAndCtrlZOrTheUndoControlPutsItBack) {
  if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
  std::vector<std::string> blocked;
  std::string file;
  for (int i = 0; i < 300000; ++i) {
    blocked.push_back("http://b" + std::to_string(i) + ".example/");
    file += blocked.back() + "\r\n";
  }
  WriteFile(home / "lists/blockedurls.lst", file);
  std::sort(blocked.begin(), blocked.end());
  StartProgram();
  ASSERT_FALSE(main.isEmpty());
  const std::string list = home / "lists/blockedurls.lst";
  // The Blocked List tab; the tab strip keeps the keyboard.
  desktop.PointAt(main, 402, 92);
  desktop.Click(1);
  ASSERT_TRUE(WaitUntil([&] { return desktop.Active() == main; }, 5000));
  Settle(300);
  desktop.Keys({"ctrl+a", "Delete"});
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(list).empty(); }, 60000));
  desktop.Keys({"ctrl+z"});
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(list).size() == file.size(); }, 60000));
  EXPECT_EQ(SortedLines(ReadFile(list)), blocked);
  // Once only: another Ctrl+Z has nothing left to put back.
  desktop.Keys({"ctrl+z"});
  Settle(500);
  EXPECT_EQ(ReadFile(list).size(), file.size());

  // The mouse: the control under the buttons.
  desktop.Keys({"ctrl+a", "Delete"});
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(list).empty(); }, 60000));
  desktop.PointAt(main, 387, 355);
  desktop.Click(1);
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(list).size() == file.size(); }, 60000));
  EXPECT_EQ(SortedLines(ReadFile(list)), blocked);
}

// The Exit question, asked while the main window has the keyboard: it blocks that window, and
// yet keys typed there answer nothing until the user brings the question forward.
class ExitQuestionTest : public DesktopControlsTest {
 protected:
  // Asks the Exit question from the keyboard and gives its window.
  QString Ask() {
    Activate();
    desktop.Keys({"alt+x"});
    QString question;
    EXPECT_TRUE(WaitUntil(
        [&] {
          question = desktop.Windows(QStringLiteral("Message$")).value(0);
          return !question.isEmpty();
        },
        10000));
    return question;
  }
  bool Asked() const { return !desktop.Windows(QStringLiteral("Message$")).isEmpty(); }
  void Shot(const char* name) {
    const QString shots = qEnvironmentVariable("GOBBLEROO_SCREENSHOTS");
    if (shots.isEmpty()) return;
    QDir().mkpath(shots);
    desktop.Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                           shots + QLatin1Char('/') + QLatin1String(name)});
  }
};

TEST_F(ExitQuestionTest, TakesNoKeyUntilTheWindowManagerBringsItForwardThenTabAndSpaceAnswer) {
  if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
  StartProgram();
  ASSERT_FALSE(main.isEmpty());
  const QString question = Ask();
  ASSERT_FALSE(question.isEmpty());
  EXPECT_EQ(desktop.Active(), main) << "the question took the keyboard";
  desktop.Keys({"Tab", "space", "Tab", "Tab", "Return", "Escape", "Tab", "space"});
  Settle(500);
  EXPECT_TRUE(Asked()) << "a key typed at the blocked window answered";
  EXPECT_EQ(program.state(), QProcess::Running);

  desktop.Run(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), question});
  ASSERT_TRUE(WaitUntil([&] { return desktop.Active() == question; }, 5000))
      << "the window manager could not give it the keyboard";
  // No button has the focus yet, and Escape answers nothing.
  desktop.Keys({"space", "Return", "Escape"});
  Settle(300);
  EXPECT_TRUE(Asked());
  // "Exit Program", then "Close To Tray" (the middle button is hidden).
  desktop.Keys({"Tab"});
  Settle(300);
  Shot("desktop-question-keyboard.png");
  desktop.Keys({"Tab", "Escape"});
  Settle(300);
  EXPECT_TRUE(Asked());
  desktop.Keys({"space"});
  EXPECT_TRUE(WaitUntil([&] { return !Asked(); }, 5000));
  EXPECT_TRUE(WaitUntil(
      [&] { return desktop.Windows(QStringLiteral("^Gobbleroo 2004$")).isEmpty(); }, 5000))
      << "Close To Tray left the main window shown";
  EXPECT_EQ(program.state(), QProcess::Running);
  EXPECT_FALSE(Errors().contains(QLatin1String("WindowDoesNotAcceptFocus")))
      << Errors().toStdString();
}

TEST_F(ExitQuestionTest, AClickOnItOrOnTheWindowItBlocksGivesItTheKeyboard) {
  if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
  StartProgram();
  ASSERT_FALSE(main.isEmpty());
  QString question = Ask();
  ASSERT_FALSE(question.isEmpty());
  Settle(700);
  // The main window's header strip, above the question.
  desktop.PointAt(main, 300, 10);
  desktop.Click(1);
  EXPECT_TRUE(WaitUntil([&] { return desktop.Active() == question; }, 5000));
  // "Close To Tray" answers 3: hidden (minimised here, where no tray is).
  desktop.Keys({"Tab", "Tab", "Return"});
  ASSERT_TRUE(WaitUntil([&] { return !Asked(); }, 5000));
  desktop.Run(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
  question = Ask();
  ASSERT_FALSE(question.isEmpty());
  Settle(700);
  // The creature, on the question itself.
  desktop.PointAt(question, 80, 100);
  desktop.Click(1);
  EXPECT_TRUE(WaitUntil([&] { return desktop.Active() == question; }, 5000));
  desktop.Keys({"Tab", "Return"});
  EXPECT_TRUE(program.waitForFinished(15000)) << "\"Exit Program\" did not end the program";
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_FALSE(Errors().contains(QLatin1String("WindowDoesNotAcceptFocus")))
      << Errors().toStdString();
}

}  // namespace
}  // namespace gobbleroo::test
