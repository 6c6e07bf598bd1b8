#pragma once

namespace gobbleroo {

class KeyboardState {
 public:
  virtual ~KeyboardState() = default;
  // Is the Control key held down now (anywhere on the desktop).
  virtual bool ControlKeyDown() = 0;
};

}  // namespace gobbleroo
