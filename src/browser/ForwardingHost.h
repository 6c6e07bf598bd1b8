/*
 * Declares a link for a chain of hosts: an event that a derived class leaves alone goes on to the
 * next host. An override that does not call the ForwardingHost version ends the event's path
 * there, so the next host is not told. Cancel, ppDisp and NewWindow's URL are references, so what
 * a host leaves in them is visible to its caller.
 */
#pragma once

#include "IEEventsHost.h"

namespace gobbleroo {

// A host that passes every event of the control on to another host (when there is one); derive
// from it to handle a few events and let the rest pass.
class ForwardingHost : public IEEventsHost {
 public:
  // Being explicit, it keeps a plain host pointer from silently turning into a forwarding host.
  explicit ForwardingHost(IEEventsHost* next) : next_(next) {}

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
  void NewWindow(WebBrowserPtr& Browser, WebBrowserPtr& ppDisp, bool& Cancel,
                 std::string& URL) override;
  void OnFullScreen(WebBrowserPtr& Browser, bool FullScreen) override;
  void ProgressChange(WebBrowserPtr& Browser, std::int32_t Progress,
                      std::int32_t ProgressMax) override;
  void TitleChange(WebBrowserPtr& Browser, const std::string& Text) override;
  void WindowClosing(WebBrowserPtr& Browser, bool IsChildWindow, bool& Cancel) override;
  void BrowserCreated(const WebBrowserPtr& Browser) override;
  void BrowserDestroyed() override;

 private:
  // Not owned, so the next host must outlive this one; null ends the chain. Only the constructor
  // sets it.
  IEEventsHost* next_;
};

}  // namespace gobbleroo
