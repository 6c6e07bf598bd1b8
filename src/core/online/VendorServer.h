#pragma once

#include <string>

namespace gobbleroo {

// Where the vendor's web server is: GOBBLEROO_SERVER (a base such as http://127.0.0.1:8080), or a
// host that never resolves, so that nothing leaves the machine by default.
class VendorServer {
 public:
  static constexpr const char* kDefaultBase = "http://gobbleroo.invalid";
  // configured: the variable's value, or null when unset.
  static std::string Base(const char* configured);
};

}  // namespace gobbleroo
