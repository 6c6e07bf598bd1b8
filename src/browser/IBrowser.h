#pragma once

#include <cstdint>
#include <string>

#include "WebBrowserEvents.h"

namespace gobbleroo {

// The receiver of a connection's relayed events. SetBrowserInst names the window the next call
// comes from. The bodies here do nothing; the window tracker implements them.
class IBrowser {
 public:
  virtual ~IBrowser() = default;
  virtual void SetBrowserInst(const WebBrowserPtr& /*Browser*/) {}
  virtual void BeforeNavigate2(const FrameRef& /*pDisp*/, const std::string& /*URL*/, int /*Flags*/,
                               const std::string& /*TargetFrameName*/,
                               const std::string& /*PostData*/, const std::string& /*Headers*/,
                               bool& /*Cancel*/) {}
  virtual void DocumentComplete(const FrameRef& /*pDisp*/, const std::string& /*URL*/) {}
  virtual void DownLoadBegin() {}
  virtual void DownLoadComplete() {}
  virtual void FileDownload(bool& /*Cancel*/) {}
  virtual void NavigateComplete2(const FrameRef& /*pDisp*/, const std::string& /*URL*/) {}
  virtual void NavigateError(const FrameRef& /*pDisp*/, const std::string& /*URL*/,
                             const std::string& /*Frame*/, int /*StatusCode*/, bool& /*Cancel*/) {}
  virtual void NewWindow2(WebBrowserPtr& /*ppDisp*/, bool& /*Cancel*/) {}
  virtual void OnFullScreen(bool /*FullScreen*/) {}
  virtual void ProgressChange(std::int32_t /*Progress*/, std::int32_t /*ProgressMax*/) {}
  virtual void TitleChange(const std::string& /*Text*/) {}
  virtual void WindowClosing(bool /*IsChildWindow*/, bool& /*Cancel*/) {}
};

}  // namespace gobbleroo
