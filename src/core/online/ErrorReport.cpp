#include "ErrorReport.h"

#include <cctype>

#include "../Version.h"

namespace gobbleroo {

std::string ErrorReport::PercentEncode(std::string_view value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string ErrorReport::PathAndQuery(int location, int number, const std::string& description) {
  const std::string application = "Gobbleroo" + std::to_string(kVersionMajor) +
                                  std::to_string(kVersionMinor) + std::to_string(kVersionRevision);
  return "/products/errorreport.asp?application=" + PercentEncode(application) +
         "&errorlocation=" + PercentEncode(std::to_string(location)) +
         "&errornumber=" + PercentEncode(std::to_string(number)) +
         "&errordescription=" + PercentEncode(description);
}

void ErrorReport::Send(HttpFetcher& fetcher, const std::string& serverBase, int location,
                       int number, const std::string& description) noexcept {
  try {
    std::string base = serverBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    fetcher.OpenURL(base + PathAndQuery(location, number, description));
  } catch (...) {
    // Sending a report never fails towards the user.
  }
}

}  // namespace gobbleroo
