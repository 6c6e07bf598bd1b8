#pragma once

namespace gobbleroo {

// Fixed location codes of the browser layer's procedures.
namespace loc {
// Connection handlers of the events the program decides on.
constexpr int kConnBeforeNavigate2 = 205;
constexpr int kConnNewWindow2 = 212;
constexpr int kConnProgressChange = 214;
constexpr int kConnTitleChange = 215;
// Window tracker.
constexpr int kTrackerCreate = 218;
constexpr int kTrackerFindNewWindow = 222;
constexpr int kTrackerDestroy = 223;
constexpr int kTrackerWindowRegistered = 237;
constexpr int kTrackerWindowRevoked = 238;
// Chromium adapter: a protocol message that cannot be used; the browser refusing to be watched.
constexpr int kCdpMessage = 301;
constexpr int kCdpConnection = 302;
// The launcher: the protected profile's settings cannot be written.
constexpr int kCdpProfile = 304;
// The rules the browser applies itself to requests that are no documents: the extension that holds
// them not written, not started, or its rules refused by the browser.
constexpr int kCdpRefusalRules = 305;
// The Firefox adapter: its profile not written, the browser not started, the extension's messages
// unusable or its rules refused.
constexpr int kFirefoxProfile = 320;
constexpr int kFirefoxStart = 321;
constexpr int kFirefoxGuard = 322;
// An address Firefox would not open for the extension (a file:// address).
constexpr int kFirefoxOpen = 323;
}  // namespace loc

}  // namespace gobbleroo
