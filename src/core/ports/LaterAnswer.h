#pragma once

#include <functional>
#include <utility>

namespace gobbleroo {

// Comes with a browser event that can wait for its answer (a navigation the browser holds until
// it is told): a handler that needs the user first takes the answer over and gives it later.
class LaterAnswer {
 public:
  // Gives the answer: true refuses (cancels the navigation, closes the window). Safe to call
  // after the browser or the window went away; then it does nothing.
  using Give = std::function<void(bool refuse)>;

  explicit LaterAnswer(Give give) : give_(std::move(give)) {}

  // From now on the event's own answer (its Cancel flag) refuses at once but no longer lets it
  // through: that is what the returned function is for, called once.
  Give TakeOver() {
    taken_ = true;
    return give_;
  }
  bool Taken() const { return taken_; }

 private:
  Give give_;
  bool taken_ = false;
};

}  // namespace gobbleroo
