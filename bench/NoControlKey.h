/*
 * Stands in for a keyboard whose Control key is never down.
 */
#pragma once

#include "core/ports/KeyboardState.h"

namespace gobbleroo::bench {

class NoControlKey : public KeyboardState {
 public:
  bool ControlKeyDown() override { return false; }
};

}  // namespace gobbleroo::bench
