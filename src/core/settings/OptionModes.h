#pragma once

#include <cstdint>

namespace gobbleroo {

// The values of "PopUpMode", as stored and as the options page lists them. The in-memory value
// may hold any other number a hand-edited file gave it; the deciders treat each such number as
// the pop-up decision and the screening always have.
enum class PopUpBlocking : std::int16_t {
  kAllExceptAllowed = 1,
  kOnlyBlockedList = 2,
  kNone = 3,
};

// The values of "AdMode": 1 screens every navigation and request, any other number records only.
enum class AdBlocking : std::int16_t {
  kAllExceptAllowed = 1,
  kNone = 2,
};

}  // namespace gobbleroo
