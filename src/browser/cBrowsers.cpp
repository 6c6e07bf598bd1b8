/*
 * Translates 1-based indexes to vector positions: 1 reads items_[0], and an empty collection
 * refuses every index.
 */
#include "cBrowsers.h"

#include "BrowserFailure.h"

namespace gobbleroo {

WebBrowserPtr cBrowsers::Item(int Index) const {
  if (Index < 1 || Index > Count())
    throw BrowserFailure::Make(BrowserFailure::kSubscriptOutOfRange);
  return items_[static_cast<std::size_t>(Index - 1)];
}

}  // namespace gobbleroo
