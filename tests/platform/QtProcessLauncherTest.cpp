#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "platform/QtProcessLauncher.h"

namespace gobbleroo {
namespace {

// The launcher does not wait, so the test does, a bounded while.
bool AppearsSoon(const QString& path) {
  QDeadlineTimer deadline(20000);
  while (!QFileInfo::exists(path)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

TEST(QtProcessLauncherTest, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Through a shell this would touch only "x" and then run true.
  const QString odd = dir.path() + "/x;true $(true)";
  QtProcessLauncher launcher;
  launcher.Start("touch", {odd.toStdString()});
  EXPECT_TRUE(AppearsSoon(odd)) << "one file with the whole argument as its name";
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/x")) << "a shell would have split the argument";
}

TEST(QtProcessLauncherTest, AProgramThatCannotStartGoesUnnoticed) {
  QtProcessLauncher launcher;
  EXPECT_NO_THROW(launcher.Start("gobbleroo-no-such-program", {"start", "Messenger"}));
}

}  // namespace
}  // namespace gobbleroo
