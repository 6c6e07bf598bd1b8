/*
 * Hands pages to the desktop; CanOpen looks for xdg-open on the PATH and starts nothing.
 */
#include "DesktopPageOpener.h"

#include <QDesktopServices>
#include <QStandardPaths>

namespace gobbleroo {

bool DesktopPageOpener::CanOpen() {
  return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

bool DesktopPageOpener::Open(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

}  // namespace gobbleroo
