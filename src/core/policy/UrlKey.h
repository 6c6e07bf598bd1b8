#pragma once

#include <string>

namespace gobbleroo {

// The texts addresses are reduced to before any list operation. A key is cut just after the
// first "/" that follows the scheme's "://" (so "http://Host.com/a/b" gives "http://host.com/"),
// then lower-cased, the user-info ("user:password@") before the host is dropped, and the host is
// written in its one spelling (no trailing dot, an IPv4-mapped address as IPv4). Cutting
// after the scheme (rather than at a fixed character position) keeps every https site its own key.
class UrlKey {
 public:
  // Key of a navigation address; without a "/" after the host, the whole text lower-cased.
  static std::string ForNavigation(const std::string& url);
  // Key of a request that is no navigation: as a navigation's, and a web socket takes the key of
  // its web scheme ("ws://h/" that of "http://h/", "wss://h/" that of "https://h/").
  static std::string ForRequest(const std::string& url);
  // Key of a pop-up's address; without a "/" after the host, the empty text.
  static std::string ForPopUp(const std::string& url);
  // Text screened for a window's current location on a title change: the navigation key, or
  // nothing to screen at all (false) when the location has 8 characters or fewer.
  static bool ForTitleChange(const std::string& location, std::string& key);
  // Keys that are screened and recorded: "http://" and "https://" ones.
  static bool IsScreened(const std::string& key);
};

}  // namespace gobbleroo
