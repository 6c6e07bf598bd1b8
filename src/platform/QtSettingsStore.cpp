#include "QtSettingsStore.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <cerrno>

#include "core/DataRoot.h"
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
    case QSettings::AccessError: {
      // Qt says "access error" for every failed write: tell a full disk and a read-only file
      // system from a refused permission.
      const std::string detail = what + " " + settings.fileName().toStdString();
      struct statvfs fs;
      const QByteArray folder = QFile::encodeName(QFileInfo(settings.fileName()).path());
      if (::statvfs(folder.constData(), &fs) == 0) {
        if ((fs.f_flag & ST_RDONLY) != 0) throw Failure::FromErrno(EROFS, detail);
        if (fs.f_bavail == 0 || fs.f_favail == 0) throw Failure::FromErrno(ENOSPC, detail);
      }
      throw Failure(Failure::kPermissionDenied, "Permission denied (" + detail + ")");
    }
    case QSettings::FormatError:
      throw Failure(Failure::kPathFileAccessError,
                    "Settings file is damaged (" + settings.fileName().toStdString() + ")");
  }
}

// Qt writes a new settings file with the umask's mode and keeps the mode of one that exists: an
// empty file of the user's alone made first means the values are never readable by others.
void CreatePrivately(const QString& path) {
  try {
    DataRoot::MakeFolders(QFile::encodeName(QFileInfo(path).path()).toStdString());
  } catch (const Failure&) {
    // The save that follows says why.
  }
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::close(fd);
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
  CreatePrivately(settings.fileName());
  settings.setValue(KeyPath(key), QString::fromStdString(value));
  settings.sync();
  ThrowOnError(settings, "writing");
  QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace gobbleroo
