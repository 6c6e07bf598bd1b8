/*
 * Builds the surroundings of a demo run out of temporary folders and environment variables, and
 * words its counters at the end. Prepare exports its variables as its last step, so a failed call
 * leaves the environment as it was. SetBrowserFlags extends the value its variable already has, so
 * a second call would append the same switches again.
 */
#include "Demo.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "core/DataRoot.h"
#include "core/settings/SettingKey.h"

namespace gobbleroo {

bool Demo::Prepare() {
  folder_ =
      std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/gobbleroo-demo-XXXXXX"));
  const QString root = folder_->path() + QStringLiteral("/data");
  const QString config = folder_->path() + QStringLiteral("/config");
  QFile blocked(QString::fromStdString(DataRoot::ListsFolder(root.toStdString())) +
                QStringLiteral("/blockedurls.lst"));
  // The order matters: a folder that could not be made has an empty path, which would turn root
  // into /data, so isValid stands before the first mkpath. The file opens only once its parent
  // folder exists, and flush brings out a write error that buffering would hide.
  const bool made = folder_->isValid() && QDir().mkpath(QFileInfo(blocked).path()) &&
                    QDir().mkpath(config) && blocked.open(QIODevice::WriteOnly) &&
                    blocked.write("http://*.ads.localhost/\r\n") > 0 && blocked.flush();
  if (!made) {
    std::fprintf(stderr, "Gobbleroo: cannot make the demo's folders in %s\n",
                 QDir::tempPath().toLocal8Bit().constData());
    return false;
  }
  ::setenv("GOBBLEROO_HOME", root.toLocal8Bit().constData(), 1);
  ::setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
  return true;
}

void Demo::WriteSettings(Settings& settings) {
  settings.Write(SettingKey::kAutoUpdate, 0);
  settings.Write(SettingKey::kShowTips, 0);
  settings.Write(SettingKey::kTutorial, 1);
  settings.Write(SettingKey::kMinimizeToTrayOnStartup, 0);
}

void Demo::SetBrowserFlags(bool headless) {
  QString flags = QString::fromLocal8Bit(std::getenv("GOBBLEROO_BROWSER_FLAGS"));
  // Each switch brings its own leading space; with the variable unset, trimmed turns the result
  // into "--headless=new --disable-gpu".
  if (headless) flags += QStringLiteral(" --headless=new --disable-gpu");
  if (::geteuid() == 0) flags += QStringLiteral(" --no-sandbox");
  ::setenv("GOBBLEROO_BROWSER_FLAGS", flags.trimmed().toLocal8Bit().constData(), 1);
}

std::string Demo::Summary(const Counters& counters) {
  return "Pop-Ups Eaten: " + std::to_string(counters.intPopUpsEaten) +
         "\nPop-Ups Allowed: " + std::to_string(counters.intPopUpsAllowed) +
         "\nURLs Accessed: " + std::to_string(counters.intURLsAccessed) +
         "\nAds Blocked: " + std::to_string(counters.intAdsBlocked) +
         "\nNew URLs: " + std::to_string(counters.intNewURLs) + "\n";
}

}  // namespace gobbleroo
