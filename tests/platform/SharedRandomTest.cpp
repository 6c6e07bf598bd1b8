/*
 * Draws values from SharedRandom and checks their range, their even spread and when the sequence
 * repeats.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/SharedRandom.h"

namespace gobbleroo {
namespace {

std::vector<float> Draw(SharedRandom& random, int count) {
  std::vector<float> out;
  for (int i = 0; i < count; ++i) out.push_back(random.Next());
  return out;
}

TEST(SharedRandomTest, ValuesFallInZeroToOneAndSpreadOverTheTenSayings) {
  SharedRandom random;
  std::array<int, 10> buckets{};
  for (float r : Draw(random, 100000)) {
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    // A value of 0.37 lands in bucket 3. The check for r below 1 keeps the index at 9 or less.
    ++buckets[static_cast<std::size_t>(r * 10.0f)];
  }
  for (int count : buckets) {
    // An even spread puts 10000 of the 100000 draws in each bucket; 10 % either way is allowed.
    EXPECT_GT(count, 9000);
    EXPECT_LT(count, 11000);
  }
}

TEST(SharedRandomTest, UnseededRunsRepeatAndTheTimeOfDayChangesTheSequence) {
  SharedRandom first;
  SharedRandom second;
  const std::vector<float> unseeded = Draw(first, 20);
  EXPECT_EQ(Draw(second, 20), unseeded) << "every run starts the same";
  SharedRandom reseeded;
  reseeded.Reseed();
  EXPECT_NE(Draw(reseeded, 20), unseeded);
}

}  // namespace
}  // namespace gobbleroo
