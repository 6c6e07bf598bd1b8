#pragma once

#include <functional>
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

  // Runs once with the position of the button the user clicked.
  using Answered = std::function<void(int answer)>;
  // Puts the question in line and returns; answered runs when the user answers it, so the
  // answer takes effect then, whatever is still waiting behind it. A question that ends
  // unanswered (the program ends) never runs answered. The same subject rule as Ask holds: every
  // asker of a pending subject is called back with that one answer. Failures are thrown as
  // Failure, and then answered never runs. A dialog that answers at once may keep this one.
  virtual void AskLater(Display display, const std::string& message, const std::string& subject,
                        Answered answered) {
    answered(Ask(display, message, subject));
  }
};

}  // namespace gobbleroo
