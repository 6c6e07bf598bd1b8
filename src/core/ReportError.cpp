/*
 * Turns whatever was thrown into a Failure and hands it to the reporter, setting number, location
 * and description before Show is called.
 */
#include "ReportError.h"

#include <new>

namespace gobbleroo {

Failure CurrentFailure() noexcept {
  try {
    // Rethrown only to sort it by type below. With no exception being handled, this would end the
    // program.
    throw;
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(Failure::kOutOfMemory);
  } catch (const std::exception& e) {
    return Failure(Failure::kInternalError, e.what());
  } catch (...) {
    return Failure(Failure::kInternalError);
  }
}

void ReportFailure(ErrorReporter& reporter, int location, const Failure& failure) noexcept {
  try {
    reporter.SetErrorNumber(failure.Number());
    reporter.SetErrorLocation(location);
    reporter.SetErrorDescription(failure.Description());
    reporter.Show();
  } catch (...) {
    // A reporter that fails has nowhere left to report to.
  }
}

void ReportError(ErrorReporter& reporter, int location) noexcept {
  ReportFailure(reporter, location, CurrentFailure());
}

}  // namespace gobbleroo
