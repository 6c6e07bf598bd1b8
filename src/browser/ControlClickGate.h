#pragma once

#include "core/ports/KeyboardState.h"

namespace gobbleroo {

// The Control key as the policy reads it: held (as keyboard reports it, anywhere on the desktop)
// for an event that the user's own Control-click in a window of the protected browser started.
// The browser adapter opens the gate while it raises such an event; frames, the navigations and
// pop-ups a script starts, and whatever comes while Control is held in another window meet it
// shut, and are screened as if Control were up.
class ControlClickGate : public KeyboardState {
 public:
  explicit ControlClickGate(KeyboardState& keyboard) : keyboard_(keyboard) {}
  ControlClickGate(const ControlClickGate&) = delete;
  ControlClickGate& operator=(const ControlClickGate&) = delete;

  bool ControlKeyDown() override { return open_ > 0 && keyboard_.ControlKeyDown(); }

  // Open (when open is true) for as long as it lives.
  class Opening {
   public:
    Opening(ControlClickGate* gate, bool open) : gate_(open ? gate : nullptr) {
      if (gate_ != nullptr) ++gate_->open_;
    }
    ~Opening() {
      if (gate_ != nullptr) --gate_->open_;
    }
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;

   private:
    ControlClickGate* gate_;
  };

 private:
  KeyboardState& keyboard_;
  int open_ = 0;
};

}  // namespace gobbleroo
