#pragma once

#include <cstdint>
#include <string>

#include "WebBrowserEvents.h"

namespace gobbleroo {

// The host of the browser event control: it receives the control's fourteen events and handles
// the ones it wants (the others do nothing). NewWindow also brings the address of the window that
// asked for the new window.
class IEEventsHost {
 public:
  virtual ~IEEventsHost() = default;
  virtual void BrowserNavigating(WebBrowserPtr& /*Browser*/, const FrameRef& /*pDisp*/,
                                 const std::string& /*URL*/, int /*Flags*/,
                                 const std::string& /*TargetFrameName*/,
                                 const std::string& /*PostData*/, const std::string& /*Headers*/,
                                 bool& /*Cancel*/) {}
  virtual void DocumentComplete(WebBrowserPtr& /*Browser*/, const FrameRef& /*pDisp*/,
                                const std::string& /*URL*/) {}
  virtual void DownLoadBegin(WebBrowserPtr& /*Browser*/) {}
  virtual void DownLoadComplete(WebBrowserPtr& /*Browser*/) {}
  virtual void FileDownload(WebBrowserPtr& /*Browser*/, bool& /*Cancel*/) {}
  virtual void NavigateComplete(WebBrowserPtr& /*Browser*/, const FrameRef& /*pDisp*/,
                                const std::string& /*URL*/) {}
  virtual void NavigateError(WebBrowserPtr& /*Browser*/, const FrameRef& /*pDisp*/,
                             const std::string& /*URL*/, const std::string& /*Frame*/,
                             int /*StatusCode*/, bool& /*Cancel*/) {}
  virtual void NewWindow(WebBrowserPtr& /*Browser*/, WebBrowserPtr& /*ppDisp*/, bool& /*Cancel*/,
                         std::string& /*URL*/) {}
  virtual void OnFullScreen(WebBrowserPtr& /*Browser*/, bool /*FullScreen*/) {}
  virtual void ProgressChange(WebBrowserPtr& /*Browser*/, std::int32_t /*Progress*/,
                              std::int32_t /*ProgressMax*/) {}
  virtual void TitleChange(WebBrowserPtr& /*Browser*/, const std::string& /*Text*/) {}
  virtual void WindowClosing(WebBrowserPtr& /*Browser*/, bool /*IsChildWindow*/, bool& /*Cancel*/) {
  }
  virtual void BrowserCreated(const WebBrowserPtr& /*Browser*/) {}
  virtual void BrowserDestroyed() {}
};

}  // namespace gobbleroo
