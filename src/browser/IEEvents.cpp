#include "IEEvents.h"

namespace gobbleroo {

IEEvents::~IEEvents() {
  oBrowserEvents.reset();
}

void IEEvents::CreateTracker() {
  TrackerEvents* events = this;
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

void IEEvents::Refresh() {
  oBrowserEvents.reset();
  CreateTracker();
}

void IEEvents::BrowserNavigating(WebBrowserPtr& Browser, const FrameRef& pDisp,
                                 const std::string& URL, int Flags,
                                 const std::string& TargetFrameName, const std::string& PostData,
                                 const std::string& Headers, bool& Cancel) {
  if (host_) {
    host_->BrowserNavigating(Browser, pDisp, URL, Flags, TargetFrameName, PostData, Headers,
                             Cancel);
  }
}

void IEEvents::DocumentComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                                const std::string& URL) {
  if (host_) host_->DocumentComplete(Browser, pDisp, URL);
}

void IEEvents::DownLoadBegin(WebBrowserPtr& Browser) {
  if (host_) host_->DownLoadBegin(Browser);
}

void IEEvents::DownLoadComplete(WebBrowserPtr& Browser) {
  if (host_) host_->DownLoadComplete(Browser);
}

void IEEvents::FileDownload(WebBrowserPtr& Browser, bool& Cancel) {
  if (host_) host_->FileDownload(Browser, Cancel);
}

void IEEvents::NavigateComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                                const std::string& URL) {
  if (host_) host_->NavigateComplete(Browser, pDisp, URL);
}

void IEEvents::NavigateError(WebBrowserPtr& Browser, const FrameRef& pDisp, const std::string& URL,
                             const std::string& Frame, int StatusCode, bool& Cancel) {
  if (host_) host_->NavigateError(Browser, pDisp, URL, Frame, StatusCode, Cancel);
}

void IEEvents::NewWindow(WebBrowserPtr& Browser, WebBrowserPtr& ppDisp, bool& Cancel) {
  // The address is the location of the window that asked for the new one; when it cannot be
  // read the event still goes out, with an empty address.
  std::string URL;
  try {
    if (Browser) URL = Browser->LocationURL();
  } catch (...) {
    URL.clear();
  }
  if (host_) host_->NewWindow(Browser, ppDisp, Cancel, URL);
}

void IEEvents::OnFullScreen(WebBrowserPtr& Browser, bool FullScreen) {
  if (host_) host_->OnFullScreen(Browser, FullScreen);
}

void IEEvents::ProgressChange(WebBrowserPtr& Browser, std::int32_t Progress,
                              std::int32_t ProgressMax) {
  if (host_) host_->ProgressChange(Browser, Progress, ProgressMax);
}

void IEEvents::TitleChange(WebBrowserPtr& Browser, const std::string& Text) {
  if (host_) host_->TitleChange(Browser, Text);
}

void IEEvents::WindowClosing(WebBrowserPtr& Browser, bool IsChildWindow, bool& Cancel) {
  if (host_) host_->WindowClosing(Browser, IsChildWindow, Cancel);
}

void IEEvents::BrowserCreated(const WebBrowserPtr& Browser) {
  if (host_) host_->BrowserCreated(Browser);
}

void IEEvents::BrowserDestroyed() {
  if (host_) host_->BrowserDestroyed();
}

}  // namespace gobbleroo
