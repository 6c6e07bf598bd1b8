#include "QtSettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/DataRoot.h"
#include "core/Failure.h"
#include "core/FileDescriptor.h"
#include "core/PathFailure.h"
#include "core/lists/ListFile.h"

namespace gobbleroo {

namespace {

const QString kApplication = QStringLiteral("Gobbleroo2004");
const QString kSection = QStringLiteral("Settings");

QString KeyPath(const std::string& key) {
  return kSection + QLatin1Char('/') + QString::fromStdString(key);
}

std::string Local(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// The file's bytes; nullopt when there is no file.
std::optional<QByteArray> ReadBytes(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw PathFailure::FromErrno(errno, "reading", path);
  }
  QByteArray bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw PathFailure::FromErrno(errno, "reading", path);
    if (n == 0) return bytes;
    bytes.append(buffer, n);
  }
}

void WriteAll(int fd, const QByteArray& bytes, const std::string& path) {
  FileDescriptor::WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), path);
}

// The file as Qt's reader takes it: UTF-8 without a mark. Editors on other systems save with a
// byte-order mark, UTF-16 as often as UTF-8. False when the text is not what its mark says.
bool AsUtf8(QByteArray& bytes) {
  std::optional<QStringConverter::Encoding> encoding;
  qsizetype mark = 0;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    bytes.remove(0, 3);
    return true;
  }
  if (bytes.startsWith("\xFF\xFE")) {
    encoding = QStringConverter::Utf16LE;
    mark = 2;
  } else if (bytes.startsWith("\xFE\xFF")) {
    encoding = QStringConverter::Utf16BE;
    mark = 2;
  }
  if (!encoding) return true;
  QStringDecoder decoder(*encoding);
  const QString text = decoder.decode(QByteArrayView(bytes).sliced(mark));
  if (decoder.hasError() || (bytes.size() - mark) % 2 != 0) return false;
  bytes = text.toUtf8();
  return true;
}

// The settings as they are now, in a scratch copy of our own that Qt reads and writes: the real
// file is only ever replaced whole, as a list file is, which says why when it cannot be.
class ScratchCopy {
 public:
  // bytes: the real file's, or nullopt when there is none.
  explicit ScratchCopy(std::optional<QByteArray> bytes) {
    if (!folder_.isValid()) {
      throw PathFailure::FromErrno(0, "making a scratch folder in", Local(folder_.path()));
    }
    const std::string scratch = Local(Path());
    if (bytes) {
      readable_ = AsUtf8(*bytes);
      if (!readable_) bytes->clear();
      FileDescriptor fd(::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (fd.Get() < 0) throw PathFailure::FromErrno(errno, "writing", scratch);
      WriteAll(fd.Get(), *bytes, scratch);
      if (fd.Close() != 0) throw PathFailure::FromErrno(errno, "writing", scratch);
    }
    settings_.emplace(Path(), QSettings::IniFormat);
    const QStringList keys = settings_->allKeys();
    if (readable_ && settings_->status() == QSettings::NoError) return;
    // Qt writes no file it found damaged: what it could read of it goes into a fresh one.
    readable_ = false;
    QSettings fresh(folder_.filePath(QStringLiteral("fresh.ini")), QSettings::IniFormat);
    for (const QString& key : keys) fresh.setValue(key, settings_->value(key));
    fresh.sync();
    settings_.reset();
    path_ = fresh.fileName();
    settings_.emplace(path_, QSettings::IniFormat);
  }
  QString Path() const {
    return path_.isEmpty() ? folder_.filePath(QStringLiteral("settings.ini")) : path_;
  }
  QSettings& Settings() { return *settings_; }
  // False when the real file could not be read whole: its text, or its encoding, is damaged.
  bool Readable() const { return readable_; }

 private:
  QTemporaryDir folder_;
  QString path_;
  std::optional<QSettings> settings_;
  bool readable_ = true;
};

// A copy of a file that cannot be read, beside it, named so that its user finds it; its path.
std::string KeepAside(const std::string& path, const QByteArray& bytes) {
  const std::string stem =
      path + ".damaged-" +
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toStdString();
  for (int n = 1;; ++n) {
    const std::string copy = n == 1 ? stem : stem + "-" + std::to_string(n);
    FileDescriptor fd(
        ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.Get() < 0 && errno == EEXIST && n < 100) continue;
    if (fd.Get() < 0) throw PathFailure::FromErrno(errno, "keeping a copy of it as", copy);
    WriteAll(fd.Get(), bytes, copy);
    if (::fsync(fd.Get()) != 0 || fd.Close() != 0) {
      const int err = errno;
      ::unlink(copy.c_str());
      throw PathFailure::FromErrno(err, "keeping a copy of it as", copy);
    }
    return copy;
  }
}

}  // namespace

std::string QtSettingsStore::FilePath() {
  // Where Qt's own per-user INI settings of the application live ($XDG_CONFIG_HOME), looked up
  // afresh each time: Qt keeps the first answer for the life of the process.
  return Local(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QLatin1Char('/') + kApplication + QStringLiteral(".ini"));
}

std::string QtSettingsStore::GetSetting(const std::string& key, const std::string& defaultText) {
  const std::string path = FilePath();
  const std::optional<QByteArray> bytes = ReadBytes(path);
  const auto valueIn = [&](QSettings& settings) {
    const QVariant value = settings.value(KeyPath(key));
    if (!value.isValid()) return defaultText;
    // The INI reader turns an unquoted value with commas into a list; give back the text.
    if (value.typeId() == QMetaType::QStringList) {
      return value.toStringList().join(QLatin1Char(',')).toStdString();
    }
    return value.toString().toStdString();
  };
  try {
    ScratchCopy copy(bytes);
    return valueIn(copy.Settings());
  } catch (const Failure&) {
    // A temporary folder that takes no file: Qt reads the file itself (a mark is then lost on
    // the first line only).
    QSettings direct(QFile::decodeName(path.c_str()), QSettings::IniFormat);
    return valueIn(direct);
  }
}

void QtSettingsStore::SaveSetting(const std::string& key, const std::string& value) {
  const std::string path = FilePath();
  try {
    DataRoot::MakeFolders(Local(QFileInfo(QFile::decodeName(path.c_str())).path()));
  } catch (const Failure&) {
    // The write below says why.
  }
  // Two programs (for two data roots) saving at once must not undo each other's change; Qt's own
  // writer takes the same lock. Where no lock can be made, the write says why.
  QLockFile lock(QFile::decodeName(path.c_str()) + QStringLiteral(".lock"));
  lock.tryLock(5000);
  const std::optional<QByteArray> bytes = ReadBytes(path);
  ScratchCopy copy(bytes);
  std::string keptAt;
  // What cannot be read is kept as it was before anything is written over it.
  if (bytes && !copy.Readable()) keptAt = KeepAside(path, *bytes);
  copy.Settings().setValue(KeyPath(key), QString::fromStdString(value));
  copy.Settings().sync();
  if (copy.Settings().status() != QSettings::NoError) {
    throw PathFailure::FromErrno(0, "writing", Local(copy.Path()));
  }
  std::optional<QByteArray> written = ReadBytes(Local(copy.Path()));
  // In one step, through a file beside it (one a killed save left is removed), the user's alone;
  // a link in its place stays a link. Each write, flush and close is checked.
  const QByteArray text = written.value_or(QByteArray());
  ListFile(path).Replace(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  if (!keptAt.empty()) {
    throw Failure(Failure::kPathFileAccessError,
                  "Settings file is damaged (" + path + "): what could not be read of it is back " +
                      "to its defaults; the file as it was is kept in " + keptAt);
  }
}

}  // namespace gobbleroo
