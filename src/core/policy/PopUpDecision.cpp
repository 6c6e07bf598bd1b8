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
    const std::int16_t mode = state_.options.PopUpMode;
    UrlListStore& lists = state_.lists;
    bool eat;
    if (!lists.IsAllowedURL(key) && mode == 1) {
      eat = true;
    } else if (!lists.IsBlockedURL(key) && mode == 2) {
      eat = false;
    } else if (lists.IsAllowedURL(key) || mode == 3) {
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
