#pragma once

#include <functional>

#include "../ports/ErrorReporter.h"
#include "../ports/LaterAnswer.h"

namespace gobbleroo {

// How a screened event that put a question ends, refused or let through: given with the answer,
// while the event runs (an answer that came at once) or after it returned.
class ScreeningVerdict {
 public:
  // location: where a failure to refuse is reported.
  ScreeningVerdict(ErrorReporter& reporter, int location)
      : reporter_(reporter), location_(location) {}

  // Where the event's failures are reported.
  int Location() const { return location_; }
  // The first call decides; later ones do nothing.
  void Give(bool refuse);
  // The event returns: a refusal given by now runs refuseNow; a verdict still to come is handed
  // to later. Without later the event cannot wait: it goes on, and the answer only files the
  // user's choice.
  void Settle(const std::function<void()>& refuseNow, LaterAnswer* later);

 private:
  ErrorReporter& reporter_;
  int location_;
  bool given_ = false;
  bool refuse_ = false;
  bool settled_ = false;
  LaterAnswer::Give later_;
};

}  // namespace gobbleroo
