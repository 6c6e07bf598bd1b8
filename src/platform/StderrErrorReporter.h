#pragma once

#include <string>

#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// Until the error window exists: one line per report on standard error.
class StderrErrorReporter : public ErrorReporter {
 public:
  void SetErrorNumber(int number) override { number_ = number; }
  void SetErrorLocation(int location) override { location_ = location; }
  void SetErrorDescription(const std::string& description) override { description_ = description; }
  void Show() override;

 private:
  int number_ = 0;
  int location_ = 0;
  std::string description_;
};

}  // namespace gobbleroo
