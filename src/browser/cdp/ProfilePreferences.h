#pragma once

#include <QString>

namespace gobbleroo {

// Settings written into the protected profile before the browser starts.
class ProfilePreferences {
 public:
  // Turns "Preload pages" off: the browser then fetches no speculation-rules prefetch or prerender
  // of its own accord, requests that no interception can see or refuse. Keeps every other
  // setting of the profile. Throws Failure when the file cannot be read or written.
  static void SwitchOffPreloading(const QString& profileDir);
};

}  // namespace gobbleroo
