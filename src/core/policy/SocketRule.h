#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gobbleroo {

// One rule the browser applies by itself to what it never lets the program hold (web socket
// handshakes). A rule matches an address whose host is one of hosts or under one of them, and that
// starts with urlPrefix (when pattern is empty) or matches pattern, a regular expression over the
// whole address.
struct SocketRule {
  enum class Action : std::uint8_t {
    kRefuse,      // the socket is refused
    kLetThrough,  // the socket's own address is allowed: it goes, whatever refuses it
    kAllowPage,   // every socket of a window showing this address goes
  };

  // The same for the same group and share of hosts from one build to the next.
  std::string name;
  Action action = Action::kRefuse;
  std::string urlPrefix;
  std::string pattern;
  std::vector<std::string> hosts;
  // Differs whenever urlPrefix, pattern or hosts do (whatever the hosts' order).
  std::uint64_t digest = 0;
};

}  // namespace gobbleroo
