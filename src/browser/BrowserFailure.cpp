/*
 * Pairs the browser layer's failure numbers with their message texts.
 */
#include "BrowserFailure.h"

namespace gobbleroo {

Failure BrowserFailure::Make(int number) {
  switch (number) {
    case kSubscriptOutOfRange:
      return Failure(number, "Subscript out of range");
    case kObjectNotSet:
      return Failure(number, "Object variable or With block variable not set");
    case kObjectRequired:
      return Failure(number, "Object required");
    case kServerUnavailable:
      return Failure(number, "The remote server machine does not exist or is unavailable");
    case kUnspecified:
      return Failure(number, "Automation error");
    default:
      // A number without a case here, such as 5, still gives a Failure, built from the number
      // alone.
      return Failure(number);
  }
}

}  // namespace gobbleroo
