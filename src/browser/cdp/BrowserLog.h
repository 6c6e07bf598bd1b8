#pragma once

#include <QString>

namespace gobbleroo {

// The file a protected browser's standard error goes to.
class BrowserLog {
 public:
  // Makes the log at path the user's alone, whatever the umask, never through a link. False when
  // it cannot be made (the browser then writes no log).
  static bool MakePrivate(const QString& path);
};

}  // namespace gobbleroo
