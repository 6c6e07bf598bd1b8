#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gobbleroo {

// One rule the browser applies by itself to the requests of pages, the pages themselves and their
// frames included. A rule matches an address whose host is one of hosts or under one of them, and
// that starts with urlPrefix (when pattern is empty) or matches pattern, a regular expression over
// the whole address.
struct RefusalRule {
  enum class Action : std::uint8_t {
    kRefuse,      // the request is refused
    kLetThrough,  // the request's own address is allowed: it goes, whatever refuses it
    kAllowPage,   // every request of a window showing this address goes
    // Documents (pages and frames) whose decision needs the user: a GET is sent to the holding
    // page, which the program answers; a POST, whose body a redirect would lose, is refused.
    kHold,
    kRefusePost,
  };

  // The same for the same group and share of hosts from one build to the next.
  std::string name;
  Action action = Action::kRefuse;
  std::string urlPrefix;
  std::string pattern;
  // When not empty, the rule matches every address that holds it, in any letter case, whatever
  // its host (hosts is empty then).
  std::string keyword;
  // Each host followed by a newline: one text rather than a text each, which full lists would
  // make by the hundred thousand.
  std::string hosts;
  std::size_t hostCount = 0;
  // Differs whenever urlPrefix, pattern or hosts do (whatever the hosts' order).
  std::uint64_t digest = 0;
};

}  // namespace gobbleroo
