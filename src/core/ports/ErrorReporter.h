#pragma once

#include <string>

namespace gobbleroo {

// Where reported failures go: the error window, or a line on standard error until it exists.
// ReportError fills the three fields in the order number, location, description, then shows.
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual void SetErrorNumber(int number) = 0;
  virtual void SetErrorLocation(int location) = 0;
  virtual void SetErrorDescription(const std::string& description) = 0;
  // Shows the report without waiting for the user.
  virtual void Show() = 0;
};

}  // namespace gobbleroo
