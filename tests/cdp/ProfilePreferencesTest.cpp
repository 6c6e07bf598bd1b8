#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include "browser/cdp/ChromiumLauncher.h"
#include "browser/cdp/ProfilePreferences.h"
#include "core/Failure.h"
#include "unit/TestSupport.h"

namespace gobbleroo {
namespace {

using test::TempDir;

QJsonObject ReadPreferences(const TempDir& profile) {
  return QJsonDocument::fromJson(
             QByteArray::fromStdString(test::ReadFile(profile / "Default/Preferences")))
      .object();
}

TEST(ProfilePreferencesTest, PreloadingIsSwitchedOffAndEverythingElseKept) {
  struct Case {
    const char* name;
    const char* before;  // null: no file
    const char* kept;    // a key of "net" that must survive, or null
  };
  const Case cases[] = {
      {"new profile", nullptr, nullptr},
      {"used profile", R"({"net":{"http_server_properties":{"v":5}},"session":{"x":1}})",
       "http_server_properties"},
      {"preloading on", R"({"net":{"network_prediction_options":0}})", nullptr},
      {"a file the browser cannot read either", "{not json", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir profile;
    if (c.before != nullptr) {
      QDir().mkpath(QString::fromStdString(profile / "Default"));
      test::WriteFile(profile / "Default/Preferences", c.before);
    }
    ProfilePreferences::SwitchOffPreloading(QString::fromStdString(profile.Path()));
    const QJsonObject preferences = ReadPreferences(profile);
    const QJsonObject net = preferences.value(QLatin1String("net")).toObject();
    EXPECT_EQ(net.value(QLatin1String("network_prediction_options")).toInt(), 2);
    if (c.kept != nullptr) {
      EXPECT_TRUE(net.contains(QLatin1String(c.kept)));
      EXPECT_EQ(preferences.value(QLatin1String("session")).toObject().value("x").toInt(), 1);
    }
  }
}

// The profile folder cannot be made (a file stands in its place): reported, and the browser is
// started all the same.
TEST(ProfilePreferencesTest, AProfileThatCannotBeWrittenIsReportedAndTheBrowserStillStarts) {
  TempDir root;
  test::WriteFile(root / "profile", "a file, not a folder");
  EXPECT_THROW(ProfilePreferences::SwitchOffPreloading(QString::fromStdString(root / "profile")),
               Failure);

  test::RecordingReporter reporter;
  ChromiumLauncher::Options options;
  options.program = QStringLiteral("true");
  options.profileDir = QString::fromStdString(root / "profile");
  ChromiumLauncher launcher(options, reporter);
  const auto transport = launcher.Start();
  EXPECT_NE(transport, nullptr);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{304});
  launcher.Stop(transport.get());
}

// Another user who could enter the profile could put a profile of their own in its place, or read
// the log: whatever the umask, and for a profile an earlier run left open, they are the user's.
TEST(ProfilePreferencesTest, TheProfileAndTheLogAreTheUsersAloneWhateverTheUmask) {
  TempDir root;
  ::mkdir((root / "old").c_str(), 0777);
  ::chmod((root / "old").c_str(), 0777);
  const auto mode = [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  for (const char* name : {"fresh", "old"}) {
    SCOPED_TRACE(name);
    const mode_t oldMask = ::umask(0);
    test::RecordingReporter reporter;
    ChromiumLauncher::Options options;
    options.program = QStringLiteral("true");
    options.profileDir = QString::fromStdString(root / name);
    options.stderrFile = QString::fromStdString(root / name) + QStringLiteral(".log");
    ChromiumLauncher launcher(options, reporter);
    const auto transport = launcher.Start();
    ::umask(oldMask);
    launcher.Stop(transport.get());
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_EQ(mode(root / name), 0700u);
    EXPECT_EQ(mode(root / name + "/Default"), 0700u);
    EXPECT_EQ(mode(root / name + "/Default/Preferences"), 0600u);
    EXPECT_EQ(mode(root / name + ".log"), 0600u);
  }
}

}  // namespace
}  // namespace gobbleroo
