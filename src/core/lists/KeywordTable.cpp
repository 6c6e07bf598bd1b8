/*
 * Emptying a table also rebuilds its matcher, so the old words stop matching.
 */
#include "KeywordTable.h"

namespace gobbleroo {

void KeywordTable::Clear() {
  words_.clear();
  matcher_.Build(words_);
}

}  // namespace gobbleroo
