/*
 * Fills the table of sayings and picks one of them by a random number.
 */
#include "Sayings.h"

#include "ErrorLocation.h"
#include "ReportError.h"

namespace gobbleroo {

void Sayings::LoadSayings(ErrorReporter& reporter) {
  Trap(reporter, loc::kLoadSayings, [&] {
    static const char* const kTexts[10] = {
        "Pop-Ups are yummy yummy in my tummy",    "There goes another banner ad.  Mmm Mmm Good!",
        "Mama always told me to eat all my ads.", "Yum Yum I like the crunchy ones.",
        "Will you rub my chin?  Purdy Please?",   "Don't forget to check new URLs regularly!",
        "Here Pop-Up Pop-Up, I won't hurt you.",  "Arn't I cute and cuddly?",
        "Workin hard for you day and night!",     "Don't forget to feed me regularly!"};
    // Slots count from 1 and kTexts from 0, hence the shift by one.
    for (std::size_t slot = 1; slot <= 10; ++slot) strSayings[slot] = kTexts[slot - 1];
  });
}

const std::string& Sayings::Pick(RandomSource& random) const {
  const float r = random.Next();
  // The cast drops the fraction: r = 0.37 gives 3.7, then 3, and so slot 4. For r from 0 up to but
  // not including 1, the slots run from 1 to 10.
  int k = static_cast<int>(r * 10.0f) + 1;
  // A generator that ever answered 1.0 would otherwise read past the table.
  if (k > 10) k = 10;
  if (k < 1) k = 1;
  return strSayings[static_cast<std::size_t>(k)];
}

}  // namespace gobbleroo
