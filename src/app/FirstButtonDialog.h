#pragma once

#include "core/ports/MessageDialog.h"

namespace gobbleroo {

// Stands in for the message dialog until the windows exist: every question is answered with its
// first button.
class FirstButtonDialog : public MessageDialog {
 public:
  int Ask(Display /*display*/, const std::string& /*message*/) override { return 1; }
};

}  // namespace gobbleroo
