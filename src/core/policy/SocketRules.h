#pragma once

#include <cstdint>
#include <vector>

#include "../ProgramState.h"
#include "SocketRule.h"

namespace gobbleroo {

// The refusal of requests the browser never lets the program hold, written as rules the browser
// applies itself: a web socket is refused as any other request of a blocked host would be (ads
// blocked, its address blocked and not allowed, its window's address not allowed).
//
// An exact entry ("http://ads.example.com:8080/") refuses sockets of that scheme ("ws://" for
// "http://"), host and port only; a domain entry ("http://*.example.com/") refuses the domain and
// everything under it, on any port. The browser's host lists always take in what is under a host,
// so exact entries are grouped by scheme, port and number of labels, and each group's pattern
// holds its hosts to exactly that many labels. Each group is cut into shares of at most kShare
// hosts, by a hash of the host, so one list change touches one rule.
class SocketRules {
 public:
  static constexpr std::size_t kShare = 2000;

  // Differs whenever Build would give other rules.
  static std::uint64_t Version(const ProgramState& state);
  // Empty when ads are not blocked. Entries that name no host the browser could be asked about
  // are left out.
  static std::vector<SocketRule> Build(const ProgramState& state);
};

}  // namespace gobbleroo
