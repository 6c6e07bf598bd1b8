#pragma once

#include <array>
#include <string>

#include "ports/ErrorReporter.h"
#include "ports/RandomSource.h"

namespace gobbleroo {

// The creature's ten sayings, shown one at a time in the stats panel.
class Sayings {
 public:
  // Fills slots 1 to 10; slot 0 stays empty and is never shown. Failures are reported.
  void LoadSayings(ErrorReporter& reporter);
  // The saying for a refresh: slot k = integer part of (r x 10) + 1 for the generator's next r.
  const std::string& Pick(RandomSource& random) const;

  std::array<std::string, 11> strSayings;
};

}  // namespace gobbleroo
