#include "SharedRandom.h"

#include <chrono>

namespace gobbleroo {

float SharedRandom::Next() {
  // 24 random bits give every float step of [0, 1) and never 1 itself.
  return static_cast<float>(engine_() >> 8) / 16777216.0f;
}

void SharedRandom::Reseed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  engine_.seed(static_cast<std::mt19937::result_type>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

}  // namespace gobbleroo
