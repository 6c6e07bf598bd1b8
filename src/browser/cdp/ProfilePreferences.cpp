#include "ProfilePreferences.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "core/DataRoot.h"
#include "core/Failure.h"

namespace gobbleroo {

namespace {

// The browser's own value of "Preload pages" for "no preloading".
constexpr int kNoPreloading = 2;

[[noreturn]] void Fail(int number, const QString& what) {
  throw Failure(number, what.toStdString());
}

}  // namespace

void ProfilePreferences::SwitchOffPreloading(const QString& profileDir) {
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
  if (net.value(QLatin1String("network_prediction_options")).toInt(-1) == kNoPreloading) return;
  net.insert(QLatin1String("network_prediction_options"), kNoPreloading);
  preferences.insert(QLatin1String("net"), net);
  try {
    DataRoot::MakeFolders(QFile::encodeName(folder).toStdString());
  } catch (const Failure&) {
    Fail(Failure::kPathNotFound, QStringLiteral("Cannot make ") + folder);
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QJsonDocument(preferences).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
    Fail(Failure::kPathFileAccessError, QStringLiteral("Cannot write ") + path);
  }
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace gobbleroo
