#pragma once

#include <memory>

#include "BrowserScreening.h"
#include "EventPump.h"
#include "IEEventsHost.h"
#include "TrackerEvents.h"
#include "WindowList.h"
#include "cBrowserEvents.h"
#include "cBrowsers.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// The browser event control: switches monitoring on and off, owns the window tracker and the
// collection of watched browsers, and re-raises every tracker event to its host.
class IEEvents : private TrackerEvents {
 public:
  // host may be null (events go nowhere); screening runs in every connection (may be null).
  IEEvents(WindowList& windows, ErrorReporter& reporter, EventPump& pump,
           BrowserScreening* screening, IEEventsHost* host)
      : windows_(windows), reporter_(reporter), pump_(pump), screening_(screening), host_(host) {}
  ~IEEvents() override;

  bool Enabled() const { return oBrowserEvents != nullptr; }
  void SetEnabled(bool blnNewValue);
  void Refresh();
  cBrowsers& Browsers() { return m_oBrowsers; }
  // The tracker, while monitoring is on.
  cBrowserEvents* Tracker() { return oBrowserEvents.get(); }

 private:
  void CreateTracker();

  void BrowserNavigating(WebBrowserPtr& Browser, const FrameRef& pDisp, const std::string& URL,
                         int Flags, const std::string& TargetFrameName, const std::string& PostData,
                         const std::string& Headers, bool& Cancel) override;
  void DocumentComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                        const std::string& URL) override;
  void DownLoadBegin(WebBrowserPtr& Browser) override;
  void DownLoadComplete(WebBrowserPtr& Browser) override;
  void FileDownload(WebBrowserPtr& Browser, bool& Cancel) override;
  void NavigateComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                        const std::string& URL) override;
  void NavigateError(WebBrowserPtr& Browser, const FrameRef& pDisp, const std::string& URL,
                     const std::string& Frame, int StatusCode, bool& Cancel) override;
  void NewWindow(WebBrowserPtr& Browser, WebBrowserPtr& ppDisp, bool& Cancel) override;
  void OnFullScreen(WebBrowserPtr& Browser, bool FullScreen) override;
  void ProgressChange(WebBrowserPtr& Browser, std::int32_t Progress,
                      std::int32_t ProgressMax) override;
  void TitleChange(WebBrowserPtr& Browser, const std::string& Text) override;
  void WindowClosing(WebBrowserPtr& Browser, bool IsChildWindow, bool& Cancel) override;
  void BrowserCreated(const WebBrowserPtr& Browser) override;
  void BrowserDestroyed() override;

  WindowList& windows_;
  ErrorReporter& reporter_;
  EventPump& pump_;
  BrowserScreening* screening_;
  IEEventsHost* host_;
  cBrowsers m_oBrowsers;
  std::unique_ptr<cBrowserEvents> oBrowserEvents;
};

}  // namespace gobbleroo
