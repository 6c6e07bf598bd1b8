/*
 * The answer and the event's end can come in either order; whichever comes second acts on the
 * verdict.
 */
#include "ScreeningVerdict.h"

#include "../ReportError.h"

namespace gobbleroo {

void ScreeningVerdict::Give(bool refuse) {
  if (given_) return;
  given_ = true;
  refuse_ = refuse;
  if (!settled_ || !later_) return;
  const LaterAnswer::Give later = std::move(later_);
  // A moved-from function has no specified state, so it is emptied explicitly.
  later_ = nullptr;
  Trap(reporter_, location_, [&] { later(refuse); });
}

void ScreeningVerdict::Settle(const std::function<void()>& refuseNow, LaterAnswer* later) {
  settled_ = true;
  if (given_) {
    if (refuse_) Trap(reporter_, location_, refuseNow);
    return;
  }
  if (later != nullptr) later_ = later->TakeOver();
}

}  // namespace gobbleroo
