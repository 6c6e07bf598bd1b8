/*
 * Sorts a 1-based slot range in place: SortList stores the comparison and direction in members,
 * then SortListRange sorts the out-of-order tail and merges it into the run before it.
 */
#include "ListSorter.h"

#include <algorithm>

#include "../ErrorLocation.h"
#include "../Failure.h"
#include "../ReportError.h"
#include "CaseFold.h"

namespace gobbleroo {

bool ListSorter::SortList(UrlSlots& table, long first, long last, int compareMode,
                          bool descending) {
  bool sorted = false;
  Trap(reporter_, loc::kSortList, [&] {
    compareMode_ = compareMode;
    direction_ = descending ? -1 : 1;
    sorted = SortListRange(table, first, last);
  });
  return sorted;
}

bool ListSorter::SortListRange(UrlSlots& table, long first, long last) {
  bool sorted = false;
  Trap(reporter_, loc::kSortListRange, [&] {
    sorted = true;
    // Comes before the bounds check, so an empty table (first 1, last 0) counts as sorted instead
    // of failing.
    if (last <= first) return;
    if (first < 1 || last > static_cast<long>(table.size())) {
      sorted = false;
      throw Failure(Failure::kInternalError, "Subscript out of range");
    }
    const int mode = compareMode_;
    const int direction = direction_;
    auto before = [mode, direction](const UrlEntry* a, const UrlEntry* b) {
      const int c =
          mode == kExact ? a->Text().compare(b->Text()) : CaseFold::Compare(a->Text(), b->Text());
      // Equal texts give false in both directions, as the standard sort algorithms require.
      return direction > 0 ? c < 0 : c > 0;
    };
    // List files are a sorted run followed by later additions: sort only the unsorted tail and
    // merge it in.
    const auto begin = table.begin() + (first - 1);
    const auto end = table.begin() + last;
    // For a, c, d, b the tail starts at b, so one entry is sorted and merged.
    const auto tail = std::is_sorted_until(begin, end, before);
    if (tail == end) return;
    // An exception from the sort or merge leaves this false as the answer.
    sorted = false;
    std::sort(tail, end, before);
    std::inplace_merge(begin, tail, end, before);
    sorted = true;
  });
  return sorted;
}

}  // namespace gobbleroo
