#pragma once

namespace gobbleroo {

// Fixed location codes of the browser layer's procedures.
namespace loc {
// Connection handlers, one per browser event.
constexpr int kConnBeforeNavigate2 = 205;
constexpr int kConnDocumentComplete = 206;
constexpr int kConnDownloadBegin = 207;
constexpr int kConnDownloadComplete = 208;
constexpr int kConnFileDownload = 209;
constexpr int kConnNavigateComplete2 = 210;
constexpr int kConnNavigateError = 211;
constexpr int kConnNewWindow2 = 212;
constexpr int kConnOnFullScreen = 213;
constexpr int kConnProgressChange = 214;
constexpr int kConnTitleChange = 215;
constexpr int kConnWindowClosing = 216;
// Window tracker.
constexpr int kTrackerCreate = 218;
constexpr int kTrackerFindNewWindow = 222;
constexpr int kTrackerDestroy = 223;
constexpr int kTrackerBeforeNavigate2 = 224;
constexpr int kTrackerDocumentComplete = 225;
constexpr int kTrackerDownLoadBegin = 226;
constexpr int kTrackerDownLoadComplete = 227;
constexpr int kTrackerFileDownload = 228;
constexpr int kTrackerNavigateComplete2 = 229;
constexpr int kTrackerNavigateError = 230;
constexpr int kTrackerNewWindow2 = 231;
constexpr int kTrackerOnFullScreen = 232;
constexpr int kTrackerProgressChange = 233;
constexpr int kTrackerSetBrowserInst = 234;
constexpr int kTrackerTitleChange = 235;
constexpr int kTrackerWindowClosing = 236;
constexpr int kTrackerWindowRegistered = 237;
constexpr int kTrackerWindowRevoked = 238;
// Chromium adapter: a protocol message that cannot be used; the browser refusing to be watched.
constexpr int kCdpMessage = 301;
constexpr int kCdpConnection = 302;
// The launcher: the protected profile's settings cannot be written.
constexpr int kCdpProfile = 304;
}  // namespace loc

}  // namespace gobbleroo
