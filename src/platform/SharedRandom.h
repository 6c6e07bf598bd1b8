#pragma once

#include <random>

#include "core/ports/RandomSource.h"

namespace gobbleroo {

// A Mersenne twister with a fixed first seed; Reseed takes the time of day.
class SharedRandom : public RandomSource {
 public:
  float Next() override;
  void Reseed() override;

 private:
  std::mt19937 engine_{20041};
};

}  // namespace gobbleroo
