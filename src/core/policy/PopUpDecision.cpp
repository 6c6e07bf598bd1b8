/*
 * Eats or opens a pop-up by the requester's key, the mode and two lists, then counts the outcome.
 */
#include "PopUpDecision.h"

#include "../ErrorLocation.h"
#include "../ReportError.h"
#include "UrlKey.h"

namespace gobbleroo {

void PopUpDecision::NewWindow(const std::string& requesterUrl, bool& Cancel) {
  Trap(reporter_, loc::kNewWindowPopUp, [&] {
    // Holding Control lets any pop-up through, uncounted.
    if (keyboard_.ControlKeyDown()) return;
    const std::string key = UrlKey::ForPopUp(requesterUrl);
    const PopUpBlocking mode = state_.options.PopUps();
    UrlListStore& lists = state_.lists;
    bool eat;
    // The allowed list wins in every mode: with kOnlyBlockedList, a key on both lists fails the
    // first two tests, meets the third and opens; one on the blocked list alone is eaten.
    if (!lists.IsAllowedURL(key) && mode == PopUpBlocking::kAllExceptAllowed) {
      eat = true;
    } else if (!lists.IsBlockedURL(key) && mode == PopUpBlocking::kOnlyBlockedList) {
      eat = false;
    } else if (lists.IsAllowedURL(key) || mode == PopUpBlocking::kNone) {
      eat = false;
    } else {
      eat = true;
    }
    if (eat) {
      ++state_.counters.intPopUpsEaten;
      Cancel = true;
    } else {
      ++state_.counters.intPopUpsAllowed;
    }
  });
}

}  // namespace gobbleroo
