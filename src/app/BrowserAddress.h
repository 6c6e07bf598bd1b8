#pragma once

#include <QString>

namespace gobbleroo {

// What "--browser WORD" opens. Desktop launchers hand over addresses, file:// addresses and file
// paths (a default browser's %u); people type words such as example.com.
class BrowserAddress {
 public:
  // The address for word, a relative path taken in workingFolder (the caller's, since the
  // running program has its own). Empty for an empty word or one that makes no address.
  static QString FromWord(const QString& word, const QString& workingFolder);
};

}  // namespace gobbleroo
