#pragma once

#include <string>

#include "../ProgramState.h"
#include "../ports/ErrorReporter.h"
#include "../ports/KeyboardState.h"

namespace gobbleroo {

// Lets a pop-up open or eats it, by the pop-up mode, the allowed and blocked lists and the
// Control key. Silent: it never asks the user.
class PopUpDecision {
 public:
  PopUpDecision(ProgramState& state, KeyboardState& keyboard, ErrorReporter& reporter)
      : state_(state), keyboard_(keyboard), reporter_(reporter) {}

  // requesterUrl: the location of the window that asked for the pop-up. Sets Cancel to true to
  // eat it; leaves it as it came to let it open. Failures are reported (106), never thrown.
  void NewWindow(const std::string& requesterUrl, bool& Cancel);

 private:
  ProgramState& state_;
  KeyboardState& keyboard_;
  ErrorReporter& reporter_;
};

}  // namespace gobbleroo
