#pragma once

#include <memory>

#include "BrowserScreening.h"
#include "ForwardingHost.h"
#include "WindowList.h"
#include "cBrowserEvents.h"
#include "cBrowsers.h"
#include "core/ports/ErrorReporter.h"
#include "core/ports/EventPump.h"

namespace gobbleroo {

// The browser event control: switches monitoring on and off, owns the window tracker and the
// collection of watched browsers, and re-raises every tracker event to its host.
class IEEvents : private ForwardingHost {
 public:
  // host may be null (events go nowhere); screening runs in every connection (may be null).
  IEEvents(WindowList& windows, ErrorReporter& reporter, EventPump& pump,
           BrowserScreening* screening, IEEventsHost* host)
      : ForwardingHost(host),
        windows_(windows),
        reporter_(reporter),
        pump_(pump),
        screening_(screening) {}
  ~IEEvents() override;

  bool Enabled() const { return oBrowserEvents != nullptr; }
  void SetEnabled(bool blnNewValue);
  cBrowsers& Browsers() { return m_oBrowsers; }
  // The tracker, while monitoring is on.
  cBrowserEvents* Tracker() { return oBrowserEvents.get(); }

 private:
  void CreateTracker();

  // Adds the address of the window that asked for the new one.
  void NewWindow(WebBrowserPtr& Browser, WebBrowserPtr& ppDisp, bool& Cancel,
                 std::string& URL) override;

  WindowList& windows_;
  ErrorReporter& reporter_;
  EventPump& pump_;
  BrowserScreening* screening_;
  cBrowsers m_oBrowsers;
  std::unique_ptr<cBrowserEvents> oBrowserEvents;
};

}  // namespace gobbleroo
