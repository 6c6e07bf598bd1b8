#pragma once

#include <cstdlib>
#include <string>

#include "core/ports/ErrorReporter.h"

namespace gobbleroo::bench {

// A benchmark that fails measures nothing: any report ends the run.
class NullReporter : public ErrorReporter {
 public:
  void SetErrorNumber(int) override {}
  void SetErrorLocation(int) override {}
  void SetErrorDescription(const std::string&) override {}
  void Show() override { std::abort(); }
};

}  // namespace gobbleroo::bench
