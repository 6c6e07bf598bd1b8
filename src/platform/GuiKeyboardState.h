#pragma once

#include "core/ports/KeyboardState.h"

namespace gobbleroo {

// The Control key as the window system reports it now (global under X11).
class GuiKeyboardState : public KeyboardState {
 public:
  bool ControlKeyDown() override;
};

}  // namespace gobbleroo
