#include "ProfilePreferences.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "core/DataRoot.h"
#include "core/Failure.h"
#include "core/PathFailure.h"

namespace gobbleroo {

namespace {

// The browser's own value of "Preload pages" for "no preloading".
constexpr int kNoPreloading = 2;
// WebRTC then uses UDP only through a proxy, so a page's STUN requests stay in the browser.
const char kNoDirectUdp[] = "disable_non_proxied_udp";
// The browser sends the reports pages ask for (network errors, policy violations) only to sites
// allowed to sync in the background; blocked everywhere, none goes out.
constexpr int kBlockedEverywhere = 2;

[[noreturn]] void Fail(int number, const QString& what) {
  throw Failure(number, what.toStdString());
}

}  // namespace

void ProfilePreferences::SwitchOffUnscreenedFetches(const QString& profileDir) {
  const QString folder = profileDir + QStringLiteral("/Default");
  const QString path = folder + QStringLiteral("/Preferences");
  QJsonObject preferences;
  QFile existing(path);
  if (existing.exists()) {
    if (!existing.open(QIODevice::ReadOnly)) {
      Fail(Failure::kPermissionDenied, QStringLiteral("Cannot read ") + path);
    }
    const QJsonDocument document = QJsonDocument::fromJson(existing.readAll());
    // A file the browser cannot read either is replaced by it as well.
    if (document.isObject()) preferences = document.object();
  }
  QJsonObject net = preferences.value(QLatin1String("net")).toObject();
  QJsonObject webrtc = preferences.value(QLatin1String("webrtc")).toObject();
  QJsonObject profile = preferences.value(QLatin1String("profile")).toObject();
  QJsonObject defaults = profile.value(QLatin1String("default_content_setting_values")).toObject();
  if (net.value(QLatin1String("network_prediction_options")).toInt(-1) == kNoPreloading &&
      webrtc.value(QLatin1String("ip_handling_policy")).toString() == QLatin1String(kNoDirectUdp) &&
      defaults.value(QLatin1String("background_sync")).toInt(-1) == kBlockedEverywhere) {
    return;
  }
  net.insert(QLatin1String("network_prediction_options"), kNoPreloading);
  preferences.insert(QLatin1String("net"), net);
  webrtc.insert(QLatin1String("ip_handling_policy"), QLatin1String(kNoDirectUdp));
  preferences.insert(QLatin1String("webrtc"), webrtc);
  defaults.insert(QLatin1String("background_sync"), kBlockedEverywhere);
  profile.insert(QLatin1String("default_content_setting_values"), defaults);
  preferences.insert(QLatin1String("profile"), profile);
  try {
    DataRoot::MakeFolders(QFile::encodeName(folder).toStdString());
  } catch (const Failure& failure) {
    // Its own number and words say why (a read-only file system, a file in the way).
    Fail(failure.Number(), QStringLiteral("Cannot make ") + folder + QStringLiteral(": ") +
                               QString::fromStdString(failure.Description()));
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QJsonDocument(preferences).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
    const std::string inTheWay = PathFailure::InTheWay(QFile::encodeName(path).toStdString());
    Fail(Failure::kPathFileAccessError,
         QStringLiteral("Cannot write ") + path +
             (inTheWay.empty() ? QString()
                               : QStringLiteral(": ") + QString::fromStdString(inTheWay)));
  }
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace gobbleroo
