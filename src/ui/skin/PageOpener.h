#pragma once

#include <QUrl>

namespace gobbleroo {

// Opens pages and web addresses in the user's default browser.
class PageOpener {
 public:
  virtual ~PageOpener() = default;
  // Whether a program to open pages exists at all.
  virtual bool CanOpen() = 0;
  // Starts it with url, not waiting for it; false when it could not be started.
  virtual bool Open(const QUrl& url) = 0;
};

}  // namespace gobbleroo
