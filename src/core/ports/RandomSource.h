#pragma once

namespace gobbleroo {

// The program's one pseudo-random generator, shared by the sayings and the tips. Until it is
// reseeded it follows the same sequence in every run.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // The next value, 0 <= r < 1.
  virtual float Next() = 0;
  // Seeds the generator from the time of day.
  virtual void Reseed() = 0;
};

}  // namespace gobbleroo
