#include "IEEvents.h"

namespace gobbleroo {

IEEvents::~IEEvents() {
  oBrowserEvents.reset();
}

void IEEvents::CreateTracker() {
  IEEventsHost* events = this;
  oBrowserEvents = std::make_unique<cBrowserEvents>(windows_, reporter_, pump_, screening_, events);
  oBrowserEvents->SetBrowsers(&m_oBrowsers);
  oBrowserEvents->AttachAll();
}

void IEEvents::SetEnabled(bool blnNewValue) {
  if (!blnNewValue) {
    oBrowserEvents.reset();
  } else if (!oBrowserEvents) {
    CreateTracker();
  }
}

void IEEvents::NewWindow(WebBrowserPtr& Browser, WebBrowserPtr& ppDisp, bool& Cancel,
                         std::string& URL) {
  // The address is the location of the window that asked for the new one; when it cannot be
  // read the event still goes out, with an empty address.
  try {
    if (Browser) URL = Browser->LocationURL();
  } catch (...) {
    URL.clear();
  }
  ForwardingHost::NewWindow(Browser, ppDisp, Cancel, URL);
}

}  // namespace gobbleroo
