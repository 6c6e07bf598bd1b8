/*
 * Checks what FirefoxProfile::Write leaves on disk: the preferences, the unpacked extension with
 * the file that points to it, and the manifest of the native messaging host. The first test writes
 * into a temporary folder, reads the files back and checks their modes, then writes again and
 * compares the files' stat records to see that none was replaced. The second asks for a profile at
 * a path that cannot become a folder and expects false with a message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iterator>
#include <string>

#include "browser/firefox/FirefoxProfile.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

using test::ReadFile;
using test::TempDir;

// A failed stat is recorded without ending the test; the caller then compares a zeroed struct.
struct stat Stat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// What the browser needs to run our extension and start our host, the user's alone whatever the
// umask; a second write touches nothing, since the browser installs a changed extension again at
// its start and screens nothing meanwhile.
TEST(FirefoxProfileTest, WritesTheProfileOnceAndTheUsersAlone) {
  TempDir dir;
  const std::string profile = dir / "firefox-profile";
  const std::string hosts = dir / "home/.mozilla/native-messaging-hosts";
  // With a umask of 0 nothing is masked out, so the modes checked below are the ones Write asks
  // for. The umask belongs to the whole process, so it is put back before an assertion can leave
  // the test.
  const mode_t oldMask = ::umask(0);
  QString problem;
  const bool written =
      FirefoxProfile::Write(QString::fromStdString(profile), QStringLiteral("/opt/g/gobbleroo"),
                            QString::fromStdString(hosts), problem);
  ::umask(oldMask);
  ASSERT_TRUE(written) << problem.toStdString();

  const std::string preferences = ReadFile(profile + "/user.js");
  for (const char* line : {"user_pref(\"xpinstall.signatures.required\", false);",
                           "user_pref(\"extensions.autoDisableScopes\", 0);",
                           "user_pref(\"browser.sessionstore.resume_from_crash\", false);"}) {
    EXPECT_NE(preferences.find(line), std::string::npos) << line;
  }
  const std::string extension = profile + "/gobbleroo-guard";
  // Firefox reads a text file in extensions, named by an extension's id, as the path of the folder
  // that holds it.
  EXPECT_EQ(ReadFile(profile + "/extensions/guard@gobbleroo.invalid"), extension + "\n");
  const QJsonObject manifest =
      QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(extension + "/manifest.json")))
          .object();
  EXPECT_EQ(manifest["browser_specific_settings"]["gecko"]["id"].toString(),
            QLatin1String(FirefoxProfile::kExtensionId));
  const QJsonObject host =
      QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(hosts + "/gobbleroo_guard.json")))
          .object();
  EXPECT_EQ(host["name"].toString(), QLatin1String(FirefoxProfile::kHostName));
  EXPECT_EQ(host["path"].toString(), QStringLiteral("/opt/g/gobbleroo"));
  // Firefox lets only the extensions listed here start the host.
  EXPECT_EQ(host["allowed_extensions"].toArray(),
            QJsonArray{QLatin1String(FirefoxProfile::kExtensionId)});

  const std::string files[] = {profile + "/user.js",
                               extension + "/manifest.json",
                               extension + "/guard.js",
                               extension + "/clicks.js",
                               profile + "/extensions/guard@gobbleroo.invalid",
                               hosts + "/gobbleroo_guard.json"};
  for (const std::string& folder : {profile, extension, profile + "/extensions"}) {
    EXPECT_EQ(Stat(folder).st_mode & 0777, 0700u) << folder;
  }
  for (const std::string& file : files) EXPECT_EQ(Stat(file).st_mode & 0777, 0600u) << file;

  // A file replaced by a rename would have another inode, and one rewritten in place a new
  // modification time.
  struct stat before[std::size(files)];
  for (std::size_t i = 0; i < std::size(files); ++i) before[i] = Stat(files[i]);
  ASSERT_TRUE(FirefoxProfile::Write(QString::fromStdString(profile),
                                    QStringLiteral("/opt/g/gobbleroo"),
                                    QString::fromStdString(hosts), problem));
  for (std::size_t i = 0; i < std::size(files); ++i) {
    const struct stat after = Stat(files[i]);
    EXPECT_EQ(after.st_ino, before[i].st_ino) << files[i];
    EXPECT_EQ(after.st_mtim.tv_nsec, before[i].st_mtim.tv_nsec) << files[i];
  }
}

TEST(FirefoxProfileTest, AProfileThatCannotBeMadeIsSaid) {
  TempDir dir;
  // The profile's parent is a plain file, so making the folder fails even for root, whom
  // permissions would not stop.
  test::WriteFile(dir / "file", "x");
  QString problem;
  EXPECT_FALSE(FirefoxProfile::Write(QString::fromStdString(dir / "file/profile"),
                                     QStringLiteral("/g"), QString::fromStdString(dir / "hosts"),
                                     problem));
  EXPECT_NE(problem.toStdString().find(dir / "file/profile"), std::string::npos)
      << problem.toStdString();
}

}  // namespace
}  // namespace gobbleroo
