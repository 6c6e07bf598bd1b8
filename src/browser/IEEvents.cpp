/*
 * Switches monitoring by creating or destroying the tracker; repeating the current setting changes
 * nothing.
 */
#include "IEEvents.h"

namespace gobbleroo {

IEEvents::~IEEvents() {
  oBrowserEvents.reset();
}

void IEEvents::SetEnabled(bool blnNewValue) {
  if (!blnNewValue) {
    oBrowserEvents.reset();
  } else if (!oBrowserEvents) {
    oBrowserEvents =
        std::make_unique<cBrowserEvents>(windows_, reporter_, pump_, screening_, listener_);
    oBrowserEvents->SetBrowsers(&m_oBrowsers);
    // The constructor's own pass ran before the collection was set; this one fills it.
    oBrowserEvents->AttachAll();
  }
}

}  // namespace gobbleroo
