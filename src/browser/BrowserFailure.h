#pragma once

#include "core/Failure.h"

namespace gobbleroo {

// Failure numbers of the browser layer, beside the core's table.
class BrowserFailure {
 public:
  static constexpr int kSubscriptOutOfRange = 9;
  static constexpr int kObjectNotSet = 91;
  static constexpr int kObjectRequired = 424;
  // The browser is not connected (not running, restarting, or its connection was lost).
  static constexpr int kServerUnavailable = 462;
  static constexpr int kUnspecified = static_cast<int>(0x80004005u);

  static Failure Make(int number);
};

}  // namespace gobbleroo
