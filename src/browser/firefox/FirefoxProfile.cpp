#include "FirefoxProfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "browser/cdp/BuiltInFile.h"

namespace gobbleroo {

namespace {

// xpinstall.signatures.required and extensions.autoDisableScopes: without either, this ESR does
// not run our extension at all. Nothing is restored or shown at the start: a page restored before
// the extension runs would load unscreened, so the program opens every page itself. Firefox's own
// pop-up blocker is off: our pop-up modes decide.
constexpr char kPreferences[] =
    R"(// Written by Gobbleroo before each start of its protected Firefox.
user_pref("xpinstall.signatures.required", false);
user_pref("extensions.autoDisableScopes", 0);
user_pref("dom.disable_open_during_load", false);
user_pref("browser.startup.page", 0);
user_pref("browser.startup.homepage", "about:blank");
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.auto", false);
user_pref("network.prefetch-next", false);
user_pref("network.predictor.enabled", false);
)";

constexpr char kManifest[] = ":/gobbleroo/firefox/manifest.json";

// The lists' rules come from the program as session rules; documents (pages and frames) are asked
// of it, each held until its answer. Until the rules are in, documents wait and other requests are
// refused; without the program every document is refused. A request that ended aborted is counted
// when a refusing rule (odd number) matches it. The program is told of every tab; a tab a page
// opened is a pop-up, whose other requests wait for the program's decision on it.
constexpr char kGuard[] = ":/gobbleroo/firefox/guard.js";
// In every page: the user's Control-clicks, told to the guard.
constexpr char kClicks[] = ":/gobbleroo/firefox/clicks.js";

bool WriteIfChanged(const QString& path, const QByteArray& text, QString& problem) {
  QFile current(path);
  if (current.open(QIODevice::ReadOnly) && current.readAll() == text) return true;
  current.close();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 ||
      !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || !file.commit()) {
    problem = path + QStringLiteral(": ") + file.errorString();
    return false;
  }
  return true;
}

bool MakeFolder(const QString& folder, QString& problem) {
  if (!QDir().mkpath(folder)) {
    problem = folder + QStringLiteral(": cannot be made");
    return false;
  }
  return true;
}

}  // namespace

QString FirefoxProfile::NativeHostsFolder() {
  return QDir::homePath() + QStringLiteral("/.mozilla/native-messaging-hosts");
}

QString FirefoxProfile::ExtensionFolder(const QString& profileDir) {
  return profileDir + QStringLiteral("/gobbleroo-guard");
}

bool FirefoxProfile::Write(const QString& profileDir, const QString& hostProgram,
                           const QString& nativeHostsFolder, QString& problem) {
  const QString extension = ExtensionFolder(profileDir);
  const QString proxies = profileDir + QStringLiteral("/extensions");
  if (!MakeFolder(profileDir, problem) || !MakeFolder(extension, problem) ||
      !MakeFolder(proxies, problem) || !MakeFolder(nativeHostsFolder, problem)) {
    return false;
  }
  for (const QString& folder : {profileDir, extension, proxies}) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QJsonObject host;
  host[QStringLiteral("name")] = QLatin1String(kHostName);
  host[QStringLiteral("description")] = QStringLiteral("Gobbleroo's guard");
  host[QStringLiteral("path")] = hostProgram;
  host[QStringLiteral("type")] = QStringLiteral("stdio");
  host[QStringLiteral("allowed_extensions")] = QJsonArray{QLatin1String(kExtensionId)};
  QByteArray guard;
  QByteArray clicks;
  QByteArray manifest;
  if (!BuiltInFile::Read(QLatin1String(kGuard), guard, problem) ||
      !BuiltInFile::Read(QLatin1String(kClicks), clicks, problem) ||
      !BuiltInFile::Read(QLatin1String(kManifest), manifest, problem)) {
    return false;
  }
  // The manifest last: once it is there, the extension may start.
  return WriteIfChanged(profileDir + QStringLiteral("/user.js"), kPreferences, problem) &&
         WriteIfChanged(extension + QStringLiteral("/guard.js"), guard, problem) &&
         WriteIfChanged(extension + QStringLiteral("/clicks.js"), clicks, problem) &&
         WriteIfChanged(extension + QStringLiteral("/manifest.json"), manifest, problem) &&
         WriteIfChanged(proxies + QLatin1Char('/') + QLatin1String(kExtensionId),
                        extension.toUtf8() + '\n', problem) &&
         WriteIfChanged(nativeHostsFolder + QLatin1Char('/') + QLatin1String(kHostName) +
                            QStringLiteral(".json"),
                        QJsonDocument(host).toJson(), problem);
}

}  // namespace gobbleroo
