#pragma once

#include <cstdint>

namespace gobbleroo {

// The five running counters: 0 at start, never saved. 64 bits, so they never overflow.
struct Counters {
  std::int64_t intURLsAccessed = 0;
  std::int64_t intNewURLs = 0;
  std::int64_t intAdsBlocked = 0;
  std::int64_t intPopUpsAllowed = 0;
  std::int64_t intPopUpsEaten = 0;
};

}  // namespace gobbleroo
