#pragma once

#include "core/Failure.h"
#include "core/ports/MessageDialog.h"

namespace gobbleroo {

// Until the message dialog exists nobody can be asked: no question, nothing filed.
class NobodyToAsk : public MessageDialog {
 public:
  bool CanAsk() override { return false; }
  int Ask(Display, const std::string&, const std::string&) override {
    throw Failure(Failure::kInternalError, "nobody can be asked");
  }
};

}  // namespace gobbleroo
