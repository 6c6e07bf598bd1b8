#pragma once

#include <utility>

#include "Failure.h"
#include "ports/ErrorReporter.h"

namespace gobbleroo {

// Reports the failure being handled (call it from a catch block) with the procedure's fixed
// location code. Never throws.
void ReportError(ErrorReporter& reporter, int location) noexcept;

// Reports a given failure with a location code. Never throws.
void ReportFailure(ErrorReporter& reporter, int location, const Failure& failure) noexcept;

// The failure being handled, whatever was thrown.
Failure CurrentFailure() noexcept;

// Runs one procedure's body with failure trapping armed from its first statement: any failure
// is reported with the procedure's location and the rest of the body is skipped. The caller goes
// on; nothing escapes.
template <typename Body>
void Trap(ErrorReporter& reporter, int location, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    ReportError(reporter, location);
  }
}

}  // namespace gobbleroo
