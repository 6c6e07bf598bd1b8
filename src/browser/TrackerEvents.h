#pragma once

#include <cstdint>
#include <string>

#include "WebBrowserEvents.h"

namespace gobbleroo {

// The window tracker's own events: every browser event with the window it came from in front,
// plus a window found and a window gone. Failures thrown here go back to the tracker, which
// reports them.
class TrackerEvents {
 public:
  virtual ~TrackerEvents() = default;
  virtual void BrowserNavigating(WebBrowserPtr& Browser, const FrameRef& pDisp,
                                 const std::string& URL, int Flags,
                                 const std::string& TargetFrameName, const std::string& PostData,
                                 const std::string& Headers, bool& Cancel) = 0;
  virtual void DocumentComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                                const std::string& URL) = 0;
  virtual void DownLoadBegin(WebBrowserPtr& Browser) = 0;
  virtual void DownLoadComplete(WebBrowserPtr& Browser) = 0;
  virtual void FileDownload(WebBrowserPtr& Browser, bool& Cancel) = 0;
  virtual void NavigateComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                                const std::string& URL) = 0;
  virtual void NavigateError(WebBrowserPtr& Browser, const FrameRef& pDisp, const std::string& URL,
                             const std::string& Frame, int StatusCode, bool& Cancel) = 0;
  virtual void NewWindow(WebBrowserPtr& Browser, WebBrowserPtr& ppDisp, bool& Cancel) = 0;
  virtual void OnFullScreen(WebBrowserPtr& Browser, bool FullScreen) = 0;
  virtual void ProgressChange(WebBrowserPtr& Browser, std::int32_t Progress,
                              std::int32_t ProgressMax) = 0;
  virtual void TitleChange(WebBrowserPtr& Browser, const std::string& Text) = 0;
  virtual void WindowClosing(WebBrowserPtr& Browser, bool IsChildWindow, bool& Cancel) = 0;
  virtual void BrowserCreated(const WebBrowserPtr& Browser) = 0;
  virtual void BrowserDestroyed() = 0;
};

}  // namespace gobbleroo
