#pragma once

#include <cstdlib>
#include <string>

#include "core/ports/MessageDialog.h"

namespace gobbleroo::bench {

// The measured paths ask nothing; a question would mean the set-up is wrong.
class NoQuestions : public MessageDialog {
 public:
  bool CanAsk() override { return true; }
  int Ask(Display, const std::string&, const std::string&) override { std::abort(); }
};

}  // namespace gobbleroo::bench
