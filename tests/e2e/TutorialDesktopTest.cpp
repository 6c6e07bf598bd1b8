/*
 * Turns the tutorial's pages with real key presses and tells the pages apart by their pixels
 * alone. The program runs on a RealDesktop with fresh folders; the test finds the tutorial window,
 * keeps its id in tutorial, and compares window dumps taken after the keys. Equal dumps count as
 * the same page, so the picture must have settled before each one is taken.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "RealDesktop.h"
#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// The tutorial as it opens on a first start, turned with the real keyboard on a real X desktop.
class TutorialDesktopTest : public ::testing::Test {
 protected:
  TutorialDesktopTest() {
    ::chmod(runtime.Path().c_str(), 0700);
    QDir().mkpath(QString::fromStdString(home / "lists"));
    // Has to be in place before the program starts. The test never asks for the tutorial, so these
    // settings must let it open by itself.
    WriteFile(config / "Gobbleroo2004.ini",
              "[Settings]\nShowTips=0\nTutorial=0\nMinimizeToTrayOnStartup=0\nAutoUpdate=0\n");
  }
  // Runs before any member is destroyed, so the program can close its windows while the display
  // still exists.
  ~TutorialDesktopTest() override { RealDesktop::End(program, 15000); }

  void StartProgram() {
    QProcessEnvironment env =
        desktop.ProgramEnvironment(home.Path(), config.Path(), runtime.Path());
    // A browser that ends at once, so no browser window can cover the tutorial or take its keys.
    env.insert("GOBBLEROO_CHROMIUM", "/bin/false");
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(QStringLiteral(GOBBLEROO_EXECUTABLE), {});
    EXPECT_TRUE(program.waitForStarted(10000));
  }

  // The tutorial's pixels as the X server holds them.
  QByteArray Picture() {
    const QString file = QString::fromStdString(home / "tutorial.xwd");
    desktop.Run(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), tutorial,
                                        QStringLiteral("-out"), file});
    QFile picture(file);
    // An unreadable dump gives an empty array, which the test rules out for page 1 before
    // comparing anything with it.
    return picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
  }
  void Press(const char* key) {
    desktop.Keys({QLatin1String(key)});
    // Gives the window time to redraw before the next dump or key.
    Settle(400);
  }

  RealDesktop desktop;
  TempDir home;
  TempDir config;
  TempDir runtime;
  QProcess program;
  QString tutorial;
};

TEST_F(TutorialDesktopTest, ArrowsPagesAndEnterTurnItsPagesAndEscapeClosesIt) {
  if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
  // Start() does not check for xwd, as only this test needs it.
  if (QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty()) GTEST_SKIP() << "no xwd";
  StartProgram();
  ASSERT_TRUE(WaitUntil(
      [&] { return !desktop.Windows(QStringLiteral("^Gobbleroo 2004 Tutorial$")).isEmpty(); },
      30000));
  tutorial = desktop.Windows(QStringLiteral("^Gobbleroo 2004 Tutorial$")).value(0);
  Settle(500);
  // The user clicks into the tutorial's page picture, then uses the keys.
  desktop.PointAt(tutorial, 200, 150);
  desktop.Click(1);
  Settle(400);
  const QByteArray page1 = Picture();
  ASSERT_FALSE(page1.isEmpty());
  Press("Right");
  const QByteArray page2 = Picture();
  EXPECT_TRUE(page2 != page1) << "Right turns to page 2";
  // Next and Prior are X's names for Page Down and Page Up. From page 2, Next goes to 3 and Return
  // to 4.
  Press("Next");
  Press("Return");
  const QByteArray page4 = Picture();
  EXPECT_TRUE(page4 != page2);
  // Two steps back, 4 to 3 to 2, so the dump must equal page2 byte for byte.
  Press("Prior");
  Press("Left");
  EXPECT_TRUE(Picture() == page2) << "Page Up and Left go back to page 2";
  Press("Left");
  EXPECT_TRUE(Picture() == page1);
  // Letters and Space turn nothing.
  Press("n");
  Press("space");
  EXPECT_TRUE(Picture() == page1);
  Press("Escape");
  EXPECT_TRUE(WaitUntil(
      [&] { return desktop.Windows(QStringLiteral("^Gobbleroo 2004 Tutorial$")).isEmpty(); },
      5000));
}

}  // namespace
}  // namespace gobbleroo::test
