#include "BrowserLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

namespace gobbleroo {

bool BrowserLog::MakePrivate(const QString& path) {
  const int log = ::open(QFile::encodeName(path).constData(),
                         O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (log < 0) return false;
  ::fchmod(log, 0600);
  ::close(log);
  return true;
}

}  // namespace gobbleroo
