#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/ports/MessageDialog.h"

namespace gobbleroo::test {
class ProgramFixture;
}

namespace gobbleroo::bench {

// From the user's answer to the first byte of the page it lets load: the program runs in this
// process, started as the executable starts it, on a copy of the bench's lists; a page of a
// notify host not let through in this run is held by the browser's rules on the extension's
// holding page, and once that page shows, "OK" is answered through the program's own question,
// as a user who read it would.
class HeldPageAnswer : private MessageDialog {
 public:
  // lists: the folder whose list files the program starts on (every list a file may be missing).
  explicit HeldPageAnswer(std::string lists) : lists_(std::move(lists)) {}

  // One start of the program and its browser, then pages held pages one after another, each of a
  // host of its own. Returns the time of each in ms; one that went wrong is told on stderr and
  // left out.
  std::vector<double> Run(int pages);

 private:
  using Clock = std::chrono::steady_clock;

  bool CanAsk() override { return true; }
  int Ask(Display display, const std::string& message, const std::string& subject) override;
  // Whether a window of the protected browser shows the holding page of address.
  bool Holding(const std::string& address) const;

  std::string lists_;
  test::ProgramFixture* fixture_ = nullptr;
  std::string held_;      // the address now held
  std::string heldHost_;  // its host's key, which the question names
  Clock::time_point answered_{};
  Clock::time_point served_{};
  int asked_ = 0;
  bool wrongQuestion_ = false;
  bool holdingShown_ = false;
};

}  // namespace gobbleroo::bench
