#pragma once

namespace gobbleroo {

// Lets the pending user-interface events run once: a wait inside a browser event keeps the
// windows answering.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void DoEvents() = 0;
};

}  // namespace gobbleroo
