#pragma once

#include <memory>

#include "BrowserScreening.h"
#include "WindowList.h"
#include "cBrowserEvents.h"
#include "cBrowsers.h"
#include "core/ports/ErrorReporter.h"
#include "core/ports/EventPump.h"

namespace gobbleroo {

// The browser event control: switches monitoring on and off and owns the window tracker and the
// collection of watched browsers. While it is on, every window's events reach the screening.
class IEEvents {
 public:
  // screening runs in every connection (may be null); listener watches the tracker (may be null).
  IEEvents(WindowList& windows, ErrorReporter& reporter, EventPump& pump,
           BrowserScreening* screening, cBrowserEvents::Listener* listener = nullptr)
      : windows_(windows),
        reporter_(reporter),
        pump_(pump),
        screening_(screening),
        listener_(listener) {}
  ~IEEvents();
  IEEvents(const IEEvents&) = delete;
  IEEvents& operator=(const IEEvents&) = delete;

  bool Enabled() const { return oBrowserEvents != nullptr; }
  void SetEnabled(bool blnNewValue);
  cBrowsers& Browsers() { return m_oBrowsers; }
  // The tracker, while monitoring is on.
  cBrowserEvents* Tracker() { return oBrowserEvents.get(); }

 private:
  WindowList& windows_;
  ErrorReporter& reporter_;
  EventPump& pump_;
  BrowserScreening* screening_;
  cBrowserEvents::Listener* listener_;
  cBrowsers m_oBrowsers;
  std::unique_ptr<cBrowserEvents> oBrowserEvents;
};

}  // namespace gobbleroo
