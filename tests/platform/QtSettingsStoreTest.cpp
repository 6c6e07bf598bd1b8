/*
 * Exercises the settings store on a real ini file in a temporary folder. The fixture points
 * XDG_CONFIG_HOME there before a test body runs and puts the earlier value back afterwards, so the
 * user's own settings stay untouched. The tests look at the file from outside, at its text, mode
 * and path, and also write it by hand to see how the store and Settings read it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <set>
#include <thread>

#include "core/settings/Settings.h"
#include "platform/QtSettingsStore.h"

namespace gobbleroo {
namespace {

class QtSettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config.isValid());
    old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", old); }
  QString IniPath() const { return config.path() + "/Gobbleroo2004.ini"; }

  QTemporaryDir config;
  QByteArray old;
};

TEST_F(QtSettingsStoreTest, KeepsTheFileWhereOutsideChecksLookForIt) {
  QtSettingsStore store;
  EXPECT_EQ(QtSettingsStore::FilePath(), IniPath().toStdString());
  EXPECT_EQ(store.GetSetting("PopUpMode", "1"), "1") << "absent: the default";
  store.SaveSetting("PopUpMode", "3");
  QFile file(IniPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("[Settings]")) << text.toStdString();
  EXPECT_TRUE(text.contains("PopUpMode=3")) << text.toStdString();
  struct stat st;
  ASSERT_EQ(::stat(IniPath().toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by its user only";
}

// The first save creates the file: no moment of it may show the values to other users. A watcher
// looks at the file's mode as fast as it can while it comes into being, on a wide umask.
TEST_F(QtSettingsStoreTest, ANewFileIsNeverReadableByOthers) {
  // With umask 0 the system strips no permission bits, so a file created with a wider mode and
  // narrowed later would show that wider mode to the watcher.
  const mode_t oldMask = ::umask(0);
  const std::string path = IniPath().toStdString();
  std::set<mode_t> seen;
  for (int round = 0; round < 20; ++round) {
    // Each round has to go through creation again, since a file left by the last round would
    // already have its final mode.
    QFile::remove(IniPath());
    std::atomic<bool> done{false};
    std::thread watcher([&] {
      while (!done) {
        struct stat st;
        // While the file does not exist stat fails and nothing is recorded. Only the watcher
        // touches the set until join() returns, so it needs no lock.
        if (::stat(path.c_str(), &st) == 0) seen.insert(st.st_mode & 0777);
      }
    });
    QtSettingsStore().SaveSetting("AdMode", "1");
    done = true;
    watcher.join();
  }
  ::umask(oldMask);
  EXPECT_EQ(seen, std::set<mode_t>{0600u});
}

TEST_F(QtSettingsStoreTest, ReadsValuesWrittenFromOutside) {
  QFile file(IniPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Settings]\nShowTips=1.6\nAdMode=2\nPopUpMode=abc\nTutorial=1, 2\n");
  file.close();
  QtSettingsStore store;
  Settings settings(store);
  // The stored 1.6 is rounded to 2, not cut to 1.
  EXPECT_EQ(settings.ReadInt16(SettingKey::kShowTips), 2);
  EXPECT_EQ(settings.ReadInt16(SettingKey::kAdMode), 2);
  EXPECT_ANY_THROW(settings.ReadInt16(SettingKey::kPopUpMode));
  // An unquoted comma makes QSettings read a list, so "1, 2" comes back joined as "1,2" without
  // the space. That text is no number, hence the throw below.
  EXPECT_EQ(store.GetSetting("Tutorial", "0"), "1,2");
  EXPECT_ANY_THROW(settings.ReadNumber(SettingKey::kTutorial));
}

TEST_F(QtSettingsStoreTest, AnUnwritableFileIsAFailure) {
  QtSettingsStore store;
  store.SaveSetting("AdMode", "1");
  QFile::remove(IniPath());
  ASSERT_TRUE(QDir().mkpath(IniPath()));  // a folder where the file should be
  EXPECT_ANY_THROW(store.SaveSetting("AdMode", "2"));
}

}  // namespace
}  // namespace gobbleroo
