#include "cBrowser.h"

#include "BrowserFailure.h"
#include "BrowserLocation.h"
#include "core/ReportError.h"

namespace gobbleroo {

cBrowser::~cBrowser() {
  if (browser_) browser_->Unadvise(this);
}

void cBrowser::SetBrowser(const WebBrowserPtr& browser) {
  if (browser_) browser_->Unadvise(this);
  browser_ = browser;
  if (browser_) browser_->Advise(weak_from_this());
}

template <typename Call>
void cBrowser::Relay(Call&& call) {
  const WebBrowserPtr browser = browser_;
  if (InterFace == nullptr) throw BrowserFailure::Make(BrowserFailure::kObjectNotSet);
  InterFace->SetBrowserInst(browser);
  call(*InterFace);
}

template <typename Call>
void cBrowser::Handle(int location, Call&& call) {
  // A nested event (a question, or a pass of the tracker) may drop this connection while it
  // handles an event; it lives until the handler returns.
  const std::shared_ptr<cBrowser> self = weak_from_this().lock();
  Trap(reporter_, location, [&] { Relay(call); });
}

void cBrowser::Browser_BeforeNavigate2(const FrameRef& pDisp, const std::string& URL, int Flags,
                                       const std::string& TargetFrameName,
                                       const std::string& PostData, const std::string& Headers,
                                       bool& Cancel) {
  const std::shared_ptr<cBrowser> self = weak_from_this().lock();
  const auto relay = [&] {
    Relay([&](IBrowser& i) {
      i.BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel);
    });
  };
  if (screening_ != nullptr) {
    screening_->BeforeNavigate2(URL, Cancel, relay);
  } else {
    Trap(reporter_, loc::kConnBeforeNavigate2, relay);
  }
}

void cBrowser::Browser_DocumentComplete(const FrameRef& pDisp, const std::string& URL) {
  Handle(loc::kConnDocumentComplete, [&](IBrowser& i) { i.DocumentComplete(pDisp, URL); });
}

void cBrowser::Browser_DownloadBegin() {
  Handle(loc::kConnDownloadBegin, [&](IBrowser& i) { i.DownLoadBegin(); });
}

void cBrowser::Browser_DownloadComplete() {
  Handle(loc::kConnDownloadComplete, [&](IBrowser& i) { i.DownLoadComplete(); });
}

void cBrowser::Browser_FileDownload(bool& Cancel) {
  Handle(loc::kConnFileDownload, [&](IBrowser& i) { i.FileDownload(Cancel); });
}

void cBrowser::Browser_NavigateComplete2(const FrameRef& pDisp, const std::string& URL) {
  Handle(loc::kConnNavigateComplete2, [&](IBrowser& i) { i.NavigateComplete2(pDisp, URL); });
}

void cBrowser::Browser_NavigateError(const FrameRef& pDisp, const std::string& URL,
                                     const std::string& Frame, int StatusCode, bool& Cancel) {
  Handle(loc::kConnNavigateError,
         [&](IBrowser& i) { i.NavigateError(pDisp, URL, Frame, StatusCode, Cancel); });
}

void cBrowser::Browser_NewWindow2(WebBrowserPtr& ppDisp, bool& Cancel) {
  Handle(loc::kConnNewWindow2, [&](IBrowser& i) { i.NewWindow2(ppDisp, Cancel); });
}

void cBrowser::Browser_OnFullScreen(bool FullScreen) {
  Handle(loc::kConnOnFullScreen, [&](IBrowser& i) { i.OnFullScreen(FullScreen); });
}

void cBrowser::Browser_ProgressChange(std::int32_t Progress, std::int32_t ProgressMax) {
  Handle(loc::kConnProgressChange, [&](IBrowser& i) {
    i.ProgressChange(Progress, ProgressMax);
    pump_.DoEvents();
  });
}

void cBrowser::Browser_TitleChange(const std::string& Text) {
  const std::shared_ptr<cBrowser> self = weak_from_this().lock();
  const auto relay = [&] { Relay([&](IBrowser& i) { i.TitleChange(Text); }); };
  const WebBrowserPtr browser = browser_;
  if (screening_ != nullptr && browser) {
    screening_->TitleChange(*browser, relay);
  } else {
    Trap(reporter_, loc::kConnTitleChange, [&] {
      relay();
      if (screening_ != nullptr) throw BrowserFailure::Make(BrowserFailure::kObjectNotSet);
    });
  }
}

void cBrowser::Browser_WindowClosing(bool IsChildWindow, bool& Cancel) {
  Handle(loc::kConnWindowClosing, [&](IBrowser& i) { i.WindowClosing(IsChildWindow, Cancel); });
}

}  // namespace gobbleroo
