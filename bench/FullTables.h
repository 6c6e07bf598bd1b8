#pragma once

#include <string>
#include <vector>

#include "BenchFolder.h"
#include "NullReporter.h"
#include "core/ProgramState.h"

namespace gobbleroo::bench {

// Every table full: allowed 100 000, blocked 300 000, notify 200 000, new 50 000, learn 5 000 and
// naughty 10 000 keywords. Probes: addresses whose keys are already in NEW, on no other list, and
// contain no keyword.
class FullTables {
 public:
  // blocked, when given, is the blocked list instead of 300 000 made-up keys.
  explicit FullTables(const std::vector<std::string>* blocked = nullptr);
  // One set for the whole run: filling takes seconds.
  static FullTables& Shared();

  BenchFolder folder;
  NullReporter reporter;
  ProgramState state;
  std::vector<std::string> allowed, blocked, notify, fresh, unlisted, learn, naughty, probes;
};

}  // namespace gobbleroo::bench
