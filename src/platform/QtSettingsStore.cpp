#include "QtSettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

#include "core/Failure.h"

namespace gobbleroo {

namespace {

const QString kApplication = QStringLiteral("Gobbleroo2004");
const QString kSection = QStringLiteral("Settings");

QString KeyPath(const std::string& key) {
  return kSection + QLatin1Char('/') + QString::fromStdString(key);
}

void ThrowOnError(const QSettings& settings, const std::string& what) {
  switch (settings.status()) {
    case QSettings::NoError:
      return;
    case QSettings::AccessError:
      throw Failure(Failure::kPermissionDenied,
                    "Permission denied (" + what + " " + settings.fileName().toStdString() + ")");
    case QSettings::FormatError:
      throw Failure(Failure::kPathFileAccessError,
                    "Settings file is damaged (" + settings.fileName().toStdString() + ")");
  }
}

}  // namespace

std::string QtSettingsStore::FilePath() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, kApplication)
      .fileName()
      .toStdString();
}

std::string QtSettingsStore::GetSetting(const std::string& key, const std::string& defaultText) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication);
  ThrowOnError(settings, "reading");
  const QVariant value = settings.value(KeyPath(key));
  if (!value.isValid()) return defaultText;
  // The INI reader turns an unquoted value with commas into a list; give back the text.
  if (value.typeId() == QMetaType::QStringList) {
    return value.toStringList().join(QLatin1Char(',')).toStdString();
  }
  return value.toString().toStdString();
}

void QtSettingsStore::SaveSetting(const std::string& key, const std::string& value) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication);
  settings.setValue(KeyPath(key), QString::fromStdString(value));
  settings.sync();
  ThrowOnError(settings, "writing");
  QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace gobbleroo
