#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include "browser/cdp/ChromiumLauncher.h"
#include "browser/cdp/GuardExtension.h"
#include "browser/cdp/ProfilePreferences.h"
#include "core/Failure.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

using test::TempDir;

QJsonObject ReadPreferences(const TempDir& profile) {
  return QJsonDocument::fromJson(
             QByteArray::fromStdString(test::ReadFile(profile / "Default/Preferences")))
      .object();
}

TEST(ProfilePreferencesTest,
     PreloadingDirectWebRtcUdpAndReportsAreSwitchedOffAndEverythingElseKept) {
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
      {"preloading off, WebRTC open",
       R"({"net":{"network_prediction_options":2},"webrtc":{"ip_handling_policy":"default"}})",
       nullptr},
      {"everything off but the reports",
       R"({"net":{"network_prediction_options":2},"webrtc":{"ip_handling_policy":)"
       R"("disable_non_proxied_udp"},"profile":{"default_content_setting_values":)"
       R"({"background_sync":1,"cookies":1}}})",
       nullptr},
      {"a file the browser cannot read either", "{not json", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir profile;
    if (c.before != nullptr) {
      QDir().mkpath(QString::fromStdString(profile / "Default"));
      test::WriteFile(profile / "Default/Preferences", c.before);
    }
    ProfilePreferences::SwitchOffUnscreenedFetches(QString::fromStdString(profile.Path()));
    const QJsonObject preferences = ReadPreferences(profile);
    const QJsonObject net = preferences.value(QLatin1String("net")).toObject();
    EXPECT_EQ(net.value(QLatin1String("network_prediction_options")).toInt(), 2);
    EXPECT_EQ(preferences.value(QLatin1String("webrtc"))
                  .toObject()
                  .value(QLatin1String("ip_handling_policy"))
                  .toString(),
              QStringLiteral("disable_non_proxied_udp"));
    const QJsonObject defaults = preferences.value(QLatin1String("profile"))
                                     .toObject()
                                     .value(QLatin1String("default_content_setting_values"))
                                     .toObject();
    EXPECT_EQ(defaults.value(QLatin1String("background_sync")).toInt(), 2);
    if (c.before != nullptr && QByteArray(c.before).contains("cookies")) {
      EXPECT_EQ(defaults.value(QLatin1String("cookies")).toInt(), 1);
    }
    if (c.kept != nullptr) {
      EXPECT_TRUE(net.contains(QLatin1String(c.kept)));
      EXPECT_EQ(preferences.value(QLatin1String("session")).toObject().value("x").toInt(), 1);
    }
  }
}

// The features the browser fetches for by itself stay off whatever the user adds: it reads only the
// last of a repeated switch, so the user's lists are joined into the program's.
TEST(ProfilePreferencesTest, FeaturesWithUnscreenedFetchesStayOffBesideTheUsersFlags) {
  struct Case {
    const char* name;
    QStringList user;
    QStringList expected;  // after the five switches every start has
  };
  const Case cases[] = {
      {"no flags of the user's",
       {},
       {"--disable-features=FedCm,WebPayments", "--disable-blink-features=BackgroundFetch,FedCm"}},
      {"the user switches off features too",
       {"--disable-features=Translate,FedCm", "--incognito", "--disable-blink-features=WebUSB"},
       {"--disable-features=FedCm,WebPayments,Translate",
        "--disable-blink-features=BackgroundFetch,FedCm,WebUSB", "--incognito"}},
      {"an empty list of the user's",
       {"--disable-features="},
       {"--disable-features=FedCm,WebPayments", "--disable-blink-features=BackgroundFetch,FedCm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingReporter reporter;
    ChromiumLauncher::Options options;
    options.profileDir = QStringLiteral("/profile");
    options.extraFlags = c.user;
    const QStringList args = ChromiumLauncher(options, reporter).Arguments();
    EXPECT_EQ(args.mid(5), c.expected) << args.join(' ').toStdString();
  }
}

// The profile folder cannot be made (a file stands in its place): reported, as is the refusal
// guard that cannot be written into it, and the browser is started all the same.
TEST(ProfilePreferencesTest, AProfileThatCannotBeWrittenIsReportedAndTheBrowserStillStarts) {
  TempDir root;
  test::WriteFile(root / "profile", "a file, not a folder");
  EXPECT_THROW(
      ProfilePreferences::SwitchOffUnscreenedFetches(QString::fromStdString(root / "profile")),
      Failure);

  test::RecordingReporter reporter;
  ChromiumLauncher::Options options;
  options.program = QStringLiteral("true");
  options.profileDir = QString::fromStdString(root / "profile");
  options.extensionDir = GuardExtension::FolderIn(options.profileDir);
  ChromiumLauncher launcher(options, reporter);
  EXPECT_TRUE(launcher.Arguments().contains("--load-extension=" + options.extensionDir));
  const auto transport = launcher.Start();
  EXPECT_NE(transport, nullptr);
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{304, 305}));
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
