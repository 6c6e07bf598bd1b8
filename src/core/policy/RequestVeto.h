#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../ProgramState.h"
#include "../ports/ErrorReporter.h"
#include "RefusalRule.h"

namespace gobbleroo {

// The veto on every request of a page that is no navigation: scripts, images, style sheets, fonts,
// XHR and fetch, media, web sockets, beacons, prefetches. When ads are blocked, one whose key is on
// the blocked list and not on the allowed list is refused and counted as an ad, unless the page it
// belongs to is itself allowed. It never asks, never records a new address and never changes a
// list: these requests are the page's own business, not the user's navigation.
class RequestVeto {
 public:
  RequestVeto(ProgramState& state, ErrorReporter& reporter) : state_(state), reporter_(reporter) {}

  // pageUrl: the address of the window the request belongs to (empty when not known). True to
  // refuse. Failures are reported (303) and let the request through.
  bool Refuses(const std::string& url, const std::string& pageUrl);
  // Whether the browser's rules refuse a page (a top-level document) at url: the same refusal,
  // with the page as its own window. Nothing is counted. Failures are reported (303) and answer
  // false.
  bool RefusesPage(const std::string& url);
  // Whether the holding rules (HoldRules) take a document at url: its answer needs the user.
  // Nothing is counted or asked; failures are reported (303) and take nothing.
  bool HoldsPage(const std::string& url);

  // The same refusals as rules the browser applies itself to every request, documents and web
  // sockets included (the program never gets to hold those). Failures are reported (303) and
  // give no rules.
  std::uint64_t RefusalRulesVersion() const;
  std::vector<RefusalRule> RefusalRules();
  // The documents whose decision needs the user, as rules (RefusalRules::BuildHolds). Failures
  // are reported (303) and give no rules.
  std::uint64_t HoldRulesVersion() const;
  std::vector<RefusalRule> HoldRules();
  // Requests those rules refused: counted as refused here; negative counts take refusals back.
  void RefusedByBrowser(int count, int documents = 0);

 private:
  // The refusal itself; throws what fails.
  bool Blocks(const std::string& url, const std::string& pageUrl) const;

  ProgramState& state_;
  ErrorReporter& reporter_;
};

}  // namespace gobbleroo
