#pragma once

#include <vector>

#include "../ports/ErrorReporter.h"
#include "UrlEntry.h"

namespace gobbleroo {

using UrlSlots = std::vector<const UrlEntry*>;

// The list sort: orders a range of slots by reference (no text is copied). The order of entries
// that compare equal is not fixed.
class ListSorter {
 public:
  enum CompareMode { kExact = 0, kCaseInsensitive = 1 };

  explicit ListSorter(ErrorReporter& reporter) : reporter_(reporter) {}

  // first and last are 1-based slot positions; an empty or one-entry range is left as it is.
  // False when the sort failed (reported).
  bool SortList(UrlSlots& table, long first, long last, int compareMode, bool descending);
  // The worker, with the mode and direction SortList stored.
  bool SortListRange(UrlSlots& table, long first, long last);

 private:
  ErrorReporter& reporter_;
  int compareMode_ = kCaseInsensitive;
  int direction_ = 1;
};

}  // namespace gobbleroo
