#pragma once

#include <cstdint>
#include <vector>

#include "../ProgramState.h"
#include "RefusalRule.h"

namespace gobbleroo {

// The request veto written as rules the browser applies itself to every request, pages and frames
// included (a browser adapter may leave pages to the program): a request is refused when ads are
// blocked, its address is blocked and not allowed, and its window's address is not allowed (a
// page's window is its own address). A web socket counts as its web scheme ("ws://" as "http://").
//
// An exact entry ("http://ads.example.com:8080/") refuses that scheme, host and port only; a
// domain entry ("http://*.example.com/") refuses the domain and everything under it, on any port.
// Both are taken in any letter case, as the lists match them.
// The browser's host lists always take in what is under a host, so exact entries are grouped by
// scheme, port and number of labels, and each group's pattern holds its hosts to exactly that many
// labels. A host written as an IPv6 address is named as the browser writes it ("[2001:db8::1]"),
// and an IPv4 address is refused in its IPv6 spelling too ("[::ffff:7f00:1]" for "127.0.0.1"). Each
// group is cut into shares of at most kShare hosts, by a hash of the host, so one list change
// touches one rule.
class RefusalRules {
 public:
  static constexpr std::size_t kShare = 2000;

  // Differs whenever Build would give other rules.
  static std::uint64_t Version(const ProgramState& state);
  // Empty when ads are not blocked. Entries that name no host the browser could be asked about
  // are left out.
  static std::vector<RefusalRule> Build(const ProgramState& state);

  // The documents whose decision needs the user, as rules that hold them (kHold, GET) or refuse
  // them (kRefusePost): the hosts of notify entries not let through in this run, and every learn
  // and adult keyword whose question is on. They take in more than the questions do (a keyword
  // anywhere in the address, a host let through on another port); the program decides exactly.
  // Empty when ads are not blocked.
  static std::uint64_t HoldsVersion(const ProgramState& state);
  static std::vector<RefusalRule> BuildHolds(const ProgramState& state);
};

}  // namespace gobbleroo
