/*
 * Passes each browser event to the next host, and does nothing when next_ is null. Arguments taken
 * by non-const reference go on as the same objects, so what the next host writes in them reaches
 * the caller without being copied back. With no next host they keep the values the caller put in.
 */
#include "ForwardingHost.h"

namespace gobbleroo {

void ForwardingHost::BrowserNavigating(WebBrowserPtr& Browser, const FrameRef& pDisp,
                                       const std::string& URL, int Flags,
                                       const std::string& TargetFrameName,
                                       const std::string& PostData, const std::string& Headers,
                                       bool& Cancel) {
  // If Cancel comes in false and the next host sets it to true, the caller sees true; with no next
  // host it stays false.
  if (next_) {
    next_->BrowserNavigating(Browser, pDisp, URL, Flags, TargetFrameName, PostData, Headers,
                             Cancel);
  }
}

void ForwardingHost::DocumentComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                                      const std::string& URL) {
  if (next_) next_->DocumentComplete(Browser, pDisp, URL);
}

void ForwardingHost::DownLoadBegin(WebBrowserPtr& Browser) {
  if (next_) next_->DownLoadBegin(Browser);
}

void ForwardingHost::DownLoadComplete(WebBrowserPtr& Browser) {
  if (next_) next_->DownLoadComplete(Browser);
}

void ForwardingHost::FileDownload(WebBrowserPtr& Browser, bool& Cancel) {
  if (next_) next_->FileDownload(Browser, Cancel);
}

void ForwardingHost::NavigateComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                                      const std::string& URL) {
  if (next_) next_->NavigateComplete(Browser, pDisp, URL);
}

void ForwardingHost::NavigateError(WebBrowserPtr& Browser, const FrameRef& pDisp,
                                   const std::string& URL, const std::string& Frame, int StatusCode,
                                   bool& Cancel) {
  if (next_) next_->NavigateError(Browser, pDisp, URL, Frame, StatusCode, Cancel);
}

void ForwardingHost::OnFullScreen(WebBrowserPtr& Browser, bool FullScreen) {
  if (next_) next_->OnFullScreen(Browser, FullScreen);
}

void ForwardingHost::ProgressChange(WebBrowserPtr& Browser, std::int32_t Progress,
                                    std::int32_t ProgressMax) {
  if (next_) next_->ProgressChange(Browser, Progress, ProgressMax);
}

void ForwardingHost::TitleChange(WebBrowserPtr& Browser, const std::string& Text) {
  if (next_) next_->TitleChange(Browser, Text);
}

void ForwardingHost::WindowClosing(WebBrowserPtr& Browser, bool IsChildWindow, bool& Cancel) {
  if (next_) next_->WindowClosing(Browser, IsChildWindow, Cancel);
}

// The window is const here, unlike in the other events: the next host can use it but not put
// another in its place.
void ForwardingHost::BrowserCreated(const WebBrowserPtr& Browser) {
  if (next_) next_->BrowserCreated(Browser);
}

// Carries no window, so the next host cannot learn from the call which one has gone.
void ForwardingHost::BrowserDestroyed() {
  if (next_) next_->BrowserDestroyed();
}

// Three answers can come back: a window in ppDisp, a refusal in Cancel and a changed URL. The
// caller should set all three beforehand, since they stay untouched without a next host.
void ForwardingHost::NewWindow(WebBrowserPtr& Browser, WebBrowserPtr& ppDisp, bool& Cancel,
                               std::string& URL) {
  if (next_) next_->NewWindow(Browser, ppDisp, Cancel, URL);
}

}  // namespace gobbleroo
