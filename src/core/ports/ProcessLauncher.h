#pragma once

#include <string>
#include <vector>

namespace gobbleroo {

// Starts a program with its arguments, never through a shell, and does not wait for it. Whether
// it started, and how it ends, is not examined.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  virtual void Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

}  // namespace gobbleroo
