#pragma once

#include "core/ports/ProcessLauncher.h"

namespace gobbleroo {

// QProcess::startDetached: no shell, not waited for, the outcome unnoticed.
class QtProcessLauncher : public ProcessLauncher {
 public:
  void Start(const std::string& program, const std::vector<std::string>& arguments) override;
};

}  // namespace gobbleroo
