#pragma once

#include <functional>

#include "../ports/ErrorReporter.h"
#include "../ports/LaterAnswer.h"

namespace gobbleroo {

// How one screened event ends, refused or let through: decided while the event runs, or, when a
// question is out, once the user has answered it.
class ScreeningVerdict {
 public:
  // location: where a failure to refuse is reported.
  ScreeningVerdict(ErrorReporter& reporter, int location)
      : reporter_(reporter), location_(location) {}

  // A question is out: the verdict comes with its answer.
  void Await() { awaited_ = true; }
  bool Given() const { return given_; }
  // Where the event's failures are reported.
  int Location() const { return location_; }
  // The first call decides; later ones do nothing.
  void Give(bool refuse);
  // The event returns: a refusal given by now runs refuseNow; a verdict still awaited is handed
  // to later when it comes. Without later the event cannot wait: it goes on, and the answer only
  // files the user's choice.
  void Settle(const std::function<void()>& refuseNow, LaterAnswer* later);

 private:
  ErrorReporter& reporter_;
  int location_;
  bool awaited_ = false;
  bool given_ = false;
  bool refuse_ = false;
  bool settled_ = false;
  LaterAnswer::Give later_;
};

}  // namespace gobbleroo
