/*
 * Prints whatever the setters stored last; the values stay for the next Show.
 */
#include "StderrErrorReporter.h"

#include <cstdio>

namespace gobbleroo {

void StderrErrorReporter::Show() {
  std::fprintf(stderr, "gobbleroo: error at location %d: number %d: %s\n", location_, number_,
               description_.c_str());
}

}  // namespace gobbleroo
