#pragma once

#include <QString>

namespace gobbleroo {

// Settings written into the protected profile before the browser starts.
class ProfilePreferences {
 public:
  // Turns off what the browser fetches of its own accord, where no interception can see or refuse
  // it: "Preload pages" (speculation-rules prefetches and prerenders), WebRTC over UDP that no
  // proxy carries (STUN and UDP TURN servers a page names), and the reports a page's headers ask
  // for (background sync blocked for every site). Keeps every other setting of the profile. Throws
  // Failure when the file cannot be read or written.
  static void SwitchOffUnscreenedFetches(const QString& profileDir);
};

}  // namespace gobbleroo
