/*
 * Picks the server base without trailing slashes; null, empty or only slashes gives kDefaultBase.
 */
#include "VendorServer.h"

namespace gobbleroo {

std::string VendorServer::Base(const char* configured) {
  std::string base = configured != nullptr ? configured : "";
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base.empty() ? kDefaultBase : base;
}

}  // namespace gobbleroo
