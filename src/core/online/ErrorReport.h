#pragma once

#include <string>
#include <string_view>

#include "../ports/HttpFetcher.h"

namespace gobbleroo {

// The report request the user can send from the error window.
class ErrorReport {
 public:
  // "/products/errorreport.asp?application=Gobbleroo111&errorlocation=...&errornumber=...
  // &errordescription=..." with every value percent-encoded, so a description holding "&" or "="
  // cannot add parameters.
  static std::string PathAndQuery(int location, int number, const std::string& description);
  // Fetches serverBase + PathAndQuery of the description WithoutPaths; every failure is ignored
  // and the answer is not examined.
  static void Send(HttpFetcher& fetcher, const std::string& serverBase, int location, int number,
                   const std::string& description) noexcept;
  // description with every mention of the home folder written as "~", so that a report never
  // carries the user's name. A longer name that only starts with home is left alone.
  static std::string WithoutHome(const std::string& description, const std::string& home);
  // description with every absolute path (a "/" that starts a word, or follows "file://") written
  // as ".../" and its last part: folders name users (/home/alice, /media/alice, a resolved
  // symbolic link), file names rarely do. A path ends at a blank, a quote, a bracket, a comma or
  // semicolon, or a colon before a blank.
  static std::string WithoutPaths(const std::string& description);
  // RFC 3986: unreserved characters stay, every other byte becomes %XX.
  static std::string PercentEncode(std::string_view value);
};

}  // namespace gobbleroo
