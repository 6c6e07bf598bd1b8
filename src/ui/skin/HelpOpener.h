#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "PageOpener.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// Opens the help pages, and the vendor's pages, in the user's default browser. A page is looked
// for in the data root's help folder first, then in the installed ones.
class HelpOpener {
 public:
  // Shows a warning the user must acknowledge (title, text).
  using Warn = std::function<void(const QString& title, const QString& text)>;

  HelpOpener(QStringList helpFolders, PageOpener& opener, ErrorReporter& reporter, Warn warn);
  // <data root>/help, then share/gobbleroo/help beside the executable's folder, then the
  // system's data folders.
  static QStringList HelpFolders(const QString& dataRoot);
  // Opens page (a file name such as "page7.html"); problems are told to the user.
  void OpenHelpPage(const QString& page);
  // Opens a web address as it is.
  void OpenWebPage(const QString& address);
  // The page's full path, or empty when no help folder has it.
  QString Locate(const QString& page) const;

 private:
  void Start(const QUrl& url);

  QStringList helpFolders_;
  PageOpener& opener_;
  ErrorReporter& reporter_;
  Warn warn_;
};

}  // namespace gobbleroo
