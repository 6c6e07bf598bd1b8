#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <atomic>
#include <set>
#include <thread>

#include "core/Failure.h"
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

// Editors elsewhere save with a byte-order mark, UTF-16 as often as UTF-8: the values are the
// user's all the same, and a save keeps them, in the file's usual form (UTF-8, no mark).
TEST_F(QtSettingsStoreTest, AFileSavedWithAByteOrderMarkIsReadAndKept) {
  const QString text = QStringLiteral("[Settings]\r\nAutoUpdate=0\r\nPopUpMode=2\r\n");
  const struct {
    const char* name;
    QByteArray bytes;
  } rows[] = {
      {"UTF-8", "\xEF\xBB\xBF" + text.toUtf8()},
      {"UTF-16 LE", QByteArray("\xFF\xFE") +
                        QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
      {"UTF-16 BE", QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE)(text)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(row.bytes);
    file.close();
    QtSettingsStore store;
    EXPECT_EQ(store.GetSetting("AutoUpdate", "1"), "0");
    EXPECT_EQ(store.GetSetting("PopUpMode", "1"), "2");
    EXPECT_NO_THROW(store.SaveSetting("AdMode", "2"));
    EXPECT_EQ(store.GetSetting("AutoUpdate", "1"), "0");
    EXPECT_EQ(store.GetSetting("PopUpMode", "1"), "2");
    EXPECT_EQ(store.GetSetting("AdMode", "1"), "2");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("[Settings]\nAdMode=2\nAutoUpdate=0\n"));
    file.close();
    EXPECT_EQ(QDir(config.path()).entryList(QDir::Files).join(' '), "Gobbleroo2004.ini")
        << "nothing kept aside";
  }
}

// A file that truly cannot be read is kept, as it was, beside its place before the save writes
// the values it could read; the report says where the copy is, once.
TEST_F(QtSettingsStoreTest, AFileThatCannotBeReadIsKeptAsideBeforeASave) {
  const QByteArray damaged[] = {
      QByteArray("\xFF\xFE[\0S\0e\0", 7),       // cut inside a character
      QByteArray("\xFE\xFF\xDC\x00\x00[", 6),   // a lone surrogate
      QByteArray("[Settings\nAutoUpdate=0\n"),  // a section left open
  };
  for (const QByteArray& bytes : damaged) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    for (const QString& name : QDir(config.path()).entryList(QDir::Files)) {
      QFile::remove(config.path() + '/' + name);
    }
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QtSettingsStore store;
    std::string report;
    try {
      store.SaveSetting("AdMode", "2");
      ADD_FAILURE() << "no report";
    } catch (const Failure& failure) {
      report = failure.Description();
    }
    const QStringList kept =
        QDir(config.path()).entryList({QStringLiteral("Gobbleroo2004.ini.damaged-*")});
    ASSERT_EQ(kept.size(), 1) << report;
    const QString copy = config.path() + '/' + kept[0];
    EXPECT_NE(report.find(copy.toStdString()), std::string::npos) << report;
    QFile keptFile(copy);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), bytes);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the user's alone, as the file was";
    EXPECT_EQ(store.GetSetting("AdMode", "1"), "2");
    EXPECT_NO_THROW(store.SaveSetting("PopUpMode", "3")) << "told once";
  }
}

// The store reads through a scratch copy in the temporary folder; one that takes no file still
// leaves the settings readable.
TEST_F(QtSettingsStoreTest, ReadsWithoutAUsableTemporaryFolder) {
  QFile file(IniPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Settings]\nAdMode=2\n");
  file.close();
  const QByteArray oldTemp = qgetenv("TMPDIR");
  qputenv("TMPDIR", (config.path() + "/Gobbleroo2004.ini").toUtf8());  // a file, not a folder
  EXPECT_EQ(QtSettingsStore().GetSetting("AdMode", "1"), "2");
  qputenv("TMPDIR", oldTemp);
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
