/*
 * Finds a help page in an ordered list of folders and hands it to the opener as a file URL, while
 * web addresses skip the search. Both routes end in Start, which warns when there is no browser or
 * the page cannot be started. The opener and the reporter are held by reference and must outlive
 * this object.
 */
#include "HelpOpener.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "core/ErrorLocation.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

const QString kNoBrowserTitle = QStringLiteral("Browser Not Found");
const QString kNoBrowserText = QStringLiteral("Could not find associated Browser");
const QString kFailedTitle = QStringLiteral("URL Failed");
const QString kFailedText = QStringLiteral("Web Page not Opened");

}  // namespace

HelpOpener::HelpOpener(QStringList helpFolders, PageOpener& opener, ErrorReporter& reporter,
                       Warn warn)
    : helpFolders_(std::move(helpFolders)),
      opener_(opener),
      reporter_(reporter),
      warn_(std::move(warn)) {}

QStringList HelpOpener::HelpFolders(const QString& dataRoot) {
  QStringList folders{
      dataRoot + QStringLiteral("/help"),
      QCoreApplication::applicationDirPath() + QStringLiteral("/../share/gobbleroo/help")};
  for (const QString& data :
       QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    folders.append(data + QStringLiteral("/gobbleroo/help"));
  }
  return folders;
}

QString HelpOpener::Locate(const QString& page) const {
  for (const QString& folder : helpFolders_) {
    const QFileInfo file(folder + QLatin1Char('/') + page);
    // The first folder that has the page wins. The canonical path also resolves links and the
    // "/../" of the installed folder.
    if (file.isFile()) return file.canonicalFilePath();
  }
  return {};
}

void HelpOpener::Start(const QUrl& url) {
  if (!opener_.CanOpen()) {
    warn_(kNoBrowserTitle, kNoBrowserText);
    return;
  }
  if (!opener_.Open(url)) warn_(kFailedTitle, kFailedText);
}

void HelpOpener::OpenHelpPage(const QString& page) {
  Trap(reporter_, loc::kOpenHelpPage, [&] {
    // Asking before the search means that a user with neither browser nor page gets the browser
    // warning, and just that one.
    if (!opener_.CanOpen()) {
      warn_(kNoBrowserTitle, kNoBrowserText);
      return;
    }
    const QString path = Locate(page);
    if (path.isEmpty()) {
      warn_(kFailedTitle, kFailedText);
      return;
    }
    Start(QUrl::fromLocalFile(path));
  });
}

void HelpOpener::OpenWebPage(const QString& address) {
  Start(QUrl(address));
}

}  // namespace gobbleroo
