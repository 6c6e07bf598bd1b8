#pragma once

#include <memory>

#include "BrowserScreening.h"
#include "IBrowser.h"
#include "WebBrowser.h"
#include "core/ports/ErrorReporter.h"
#include "core/ports/EventPump.h"

namespace gobbleroo {

// The connection to one browser window: relays each of its events to the receiver InterFace,
// naming the window first (SetBrowserInst), then runs the event's tail: the screening after
// BeforeNavigate2 and TitleChange, one "let pending events run" after ProgressChange.
class cBrowser : public WebBrowserEvents, public std::enable_shared_from_this<cBrowser> {
 public:
  // screening may be null (no screening runs after the relay).
  cBrowser(ErrorReporter& reporter, EventPump& pump, BrowserScreening* screening)
      : reporter_(reporter), pump_(pump), screening_(screening) {}
  ~cBrowser() override;

  // The receiver; set once, before the browser.
  IBrowser* InterFace = nullptr;
  // Assigning a browser subscribes to its events; replacing it or destroying the connection ends
  // the subscription.
  void SetBrowser(const WebBrowserPtr& browser);
  const WebBrowserPtr& Browser() const { return browser_; }

  void Browser_BeforeNavigate2(const FrameRef& pDisp, const std::string& URL, int Flags,
                               const std::string& TargetFrameName, const std::string& PostData,
                               const std::string& Headers, bool& Cancel);
  void Browser_DocumentComplete(const FrameRef& pDisp, const std::string& URL);
  void Browser_DownloadBegin();
  void Browser_DownloadComplete();
  void Browser_FileDownload(bool& Cancel);
  void Browser_NavigateComplete2(const FrameRef& pDisp, const std::string& URL);
  void Browser_NavigateError(const FrameRef& pDisp, const std::string& URL,
                             const std::string& Frame, int StatusCode, bool& Cancel);
  void Browser_NewWindow2(WebBrowserPtr& ppDisp, bool& Cancel);
  void Browser_OnFullScreen(bool FullScreen);
  void Browser_ProgressChange(std::int32_t Progress, std::int32_t ProgressMax);
  void Browser_TitleChange(const std::string& Text);
  void Browser_WindowClosing(bool IsChildWindow, bool& Cancel);

 private:
  // The browser's events arrive here.
  void BeforeNavigate2(const FrameRef& pDisp, const std::string& URL, int Flags,
                       const std::string& TargetFrameName, const std::string& PostData,
                       const std::string& Headers, bool& Cancel) override {
    Browser_BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel);
  }
  void DocumentComplete(const FrameRef& pDisp, const std::string& URL) override {
    Browser_DocumentComplete(pDisp, URL);
  }
  void DownloadBegin() override { Browser_DownloadBegin(); }
  void DownloadComplete() override { Browser_DownloadComplete(); }
  void FileDownload(bool& Cancel) override { Browser_FileDownload(Cancel); }
  void NavigateComplete2(const FrameRef& pDisp, const std::string& URL) override {
    Browser_NavigateComplete2(pDisp, URL);
  }
  void NavigateError(const FrameRef& pDisp, const std::string& URL, const std::string& Frame,
                     int StatusCode, bool& Cancel) override {
    Browser_NavigateError(pDisp, URL, Frame, StatusCode, Cancel);
  }
  void NewWindow2(WebBrowserPtr& ppDisp, bool& Cancel) override {
    Browser_NewWindow2(ppDisp, Cancel);
  }
  void OnFullScreen(bool FullScreen) override { Browser_OnFullScreen(FullScreen); }
  void ProgressChange(std::int32_t Progress, std::int32_t ProgressMax) override {
    Browser_ProgressChange(Progress, ProgressMax);
  }
  void TitleChange(const std::string& Text) override { Browser_TitleChange(Text); }
  void WindowClosing(bool IsChildWindow, bool& Cancel) override {
    Browser_WindowClosing(IsChildWindow, Cancel);
  }

  // Steps 1 to 3 of every handler: read the browser, name it, call the receiver's method.
  template <typename Call>
  void Relay(Call&& call);
  template <typename Call>
  void Handle(int location, Call&& call);

  ErrorReporter& reporter_;
  EventPump& pump_;
  BrowserScreening* screening_;
  WebBrowserPtr browser_;
};

}  // namespace gobbleroo
