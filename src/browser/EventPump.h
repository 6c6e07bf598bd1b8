#pragma once

namespace gobbleroo {

// Lets the pending user-interface events run once.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void DoEvents() = 0;
};

}  // namespace gobbleroo
