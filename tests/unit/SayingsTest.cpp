/*
 * Checks the table of sayings that LoadSayings fills and the way Pick turns one random number into
 * a slot of it. ScriptedRandom takes the place of the random source, so each pick has a known
 * result. Slot 0 stays empty and is not picked.
 */
#include <gtest/gtest.h>

#include <deque>

#include "core/Sayings.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

// Gives the values it is given, in order.
class ScriptedRandom : public RandomSource {
 public:
  // A value must be queued before each call, since front() on an empty deque is undefined.
  float Next() override {
    const float r = values.front();
    values.pop_front();
    return r;
  }
  void Reseed() override {}
  std::deque<float> values;
};

TEST(SayingsTest, LoadSayingsFillsSlotsOneToTenAndLeavesSlotZeroEmpty) {
  const char* const expected[11] = {"",
                                    "Pop-Ups are yummy yummy in my tummy",
                                    "There goes another banner ad.  Mmm Mmm Good!",
                                    "Mama always told me to eat all my ads.",
                                    "Yum Yum I like the crunchy ones.",
                                    "Will you rub my chin?  Purdy Please?",
                                    "Don't forget to check new URLs regularly!",
                                    "Here Pop-Up Pop-Up, I won't hurt you.",
                                    "Arn't I cute and cuddly?",
                                    "Workin hard for you day and night!",
                                    "Don't forget to feed me regularly!"};
  test::RecordingReporter reporter;
  Sayings sayings;
  sayings.LoadSayings(reporter);
  sayings.LoadSayings(reporter);  // again: the same texts
  for (std::size_t slot = 0; slot <= 10; ++slot) {
    EXPECT_EQ(sayings.strSayings[slot], expected[slot]) << slot;
  }
  EXPECT_TRUE(reporter.reports.empty());
}

TEST(SayingsTest, PickTakesSlotOnePlusTheWholePartOfTenTimesR) {
  struct Case {
    float r;
    // 0.55 gives 5.5, whole part 5, slot 6. 0.9f lies slightly below 0.9, and its product with ten
    // rounds to 9 only in float; worked out in double it would give slot 9. The last value is the
    // largest float below 1 and must not run past slot 10.
    std::size_t slot;
  } cases[] = {{0.0f, 1}, {0.0999f, 1}, {0.1f, 2}, {0.55f, 6}, {0.9f, 10}, {0.99999994f, 10}};
  test::RecordingReporter reporter;
  Sayings sayings;
  sayings.LoadSayings(reporter);
  ScriptedRandom random;
  for (const Case& c : cases) {
    // One value per pick, so Pick has to draw exactly once.
    random.values.push_back(c.r);
    EXPECT_EQ(sayings.Pick(random), sayings.strSayings[c.slot]) << c.r;
  }
}

}  // namespace
}  // namespace gobbleroo
