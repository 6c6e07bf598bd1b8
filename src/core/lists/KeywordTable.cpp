/*
 * Emptying a table also rebuilds its matcher, so removed words stop matching.
 */
#include "KeywordTable.h"

namespace gobbleroo {

void KeywordTable::Clear() {
  words_.clear();
  ++version_;
  matcher_.Build(words_);
}

}  // namespace gobbleroo
