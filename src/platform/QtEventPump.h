#pragma once

#include "core/ports/EventPump.h"

namespace gobbleroo {

// Runs the Qt event loop's pending events.
class QtEventPump : public EventPump {
 public:
  void DoEvents() override;
};

}  // namespace gobbleroo
