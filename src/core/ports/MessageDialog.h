#pragma once

#include <string>

namespace gobbleroo {

// The program's own three-button message dialog, through which every question is asked.
class MessageDialog {
 public:
  // The five faces of the dialog (their button captions differ).
  enum class Display { kNotify, kLearn, kClose, kOk, kError };

  virtual ~MessageDialog() = default;
  // False when nobody can be asked (no display): callers then ask nothing and write nothing.
  virtual bool CanAsk() = 0;
  // Shows message modally and returns the position (1, 2 or 3) of the button the user clicked,
  // or 0 when the dialog was closed without one. One question at a time: a question asked while
  // another is open waits its turn, and every caller gets the answer to its own question.
  // subject names what is asked about (a URL key, or empty): while a question about the same
  // subject is pending, nothing new is asked and the caller gets that question's answer, so one
  // address never gets two different answers. Failures are thrown as Failure.
  virtual int Ask(Display display, const std::string& message, const std::string& subject) = 0;
};

}  // namespace gobbleroo
