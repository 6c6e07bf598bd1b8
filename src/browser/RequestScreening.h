#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/policy/RefusalRule.h"

namespace gobbleroo {

// What the browser adapter asks about a request that is no navigation of a known window (a script,
// an image, a beacon, a web socket, or a document of a frame it cannot place): refuse it or not.
// Implementations trap and report their own failures.
class RequestScreening {
 public:
  virtual ~RequestScreening() = default;
  // pageUrl: the address of the window the request belongs to; empty when not known.
  virtual bool Refuses(const std::string& URL, const std::string& pageUrl) = 0;

  // The browser refuses requests itself, pages, frames and web socket handshakes included (it
  // never lets the adapter hold those), by rules: RefusalRules gives them, and
  // RefusalRulesVersion differs whenever they would differ. RefusedByBrowser counts what those
  // rules refused (negative: refusals taken back); documents of them (pages and frames) were also
  // accessed.
  virtual std::uint64_t RefusalRulesVersion() { return 0; }
  virtual std::vector<RefusalRule> RefusalRules() { return {}; }
  virtual void RefusedByBrowser(int /*count*/, int /*documents*/) {}
  // Whether those rules refuse a page (a top-level document) at URL; nothing is counted.
  virtual bool RefusesPage(const std::string& /*URL*/) { return false; }
  // A document (page or frame) the browser went to, told by its own navigation events after the
  // fact, late: counted and recorded, never decided (that was done before it loaded).
  virtual void Navigated(const std::string& /*URL*/) {}
  // Whether the rules of HoldRules take a document at URL; nothing is counted or asked.
  virtual bool HoldsPage(const std::string& /*URL*/) { return false; }
  // Rules that hold the documents whose decision needs the user (see RefusalRules::BuildHolds),
  // for a browser that shows a holding page of its own; HoldRulesVersion differs whenever they
  // would.
  virtual std::uint64_t HoldRulesVersion() { return 0; }
  virtual std::vector<RefusalRule> HoldRules() { return {}; }
};

}  // namespace gobbleroo
