#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ports/LaterAnswer.h"

namespace gobbleroo {

class WebBrowser;
using WebBrowserPtr = std::shared_ptr<WebBrowser>;

// The window or frame an event is about: a frame is named by its id; the window's own document
// has topLevel set.
struct FrameRef {
  std::string frameId;
  bool topLevel = true;
};

// The twelve events of a browser window. The by-reference arguments are the browser's own: what a
// handler leaves in them goes back to the browser. A navigation the browser can hold comes with
// later (else null): a handler may take its answer over and give it after it returned.
class WebBrowserEvents {
 public:
  virtual ~WebBrowserEvents() = default;
  virtual void BeforeNavigate2(const FrameRef& pDisp, const std::string& URL, int Flags,
                               const std::string& TargetFrameName, const std::string& PostData,
                               const std::string& Headers, bool& Cancel, LaterAnswer* later) = 0;
  virtual void DocumentComplete(const FrameRef& pDisp, const std::string& URL) = 0;
  virtual void DownloadBegin() = 0;
  virtual void DownloadComplete() = 0;
  virtual void FileDownload(bool& Cancel) = 0;
  virtual void NavigateComplete2(const FrameRef& pDisp, const std::string& URL) = 0;
  virtual void NavigateError(const FrameRef& pDisp, const std::string& URL,
                             const std::string& Frame, int StatusCode, bool& Cancel) = 0;
  virtual void NewWindow2(WebBrowserPtr& ppDisp, bool& Cancel) = 0;
  virtual void OnFullScreen(bool FullScreen) = 0;
  virtual void ProgressChange(std::int32_t Progress, std::int32_t ProgressMax) = 0;
  virtual void TitleChange(const std::string& Text) = 0;
  virtual void WindowClosing(bool IsChildWindow, bool& Cancel) = 0;
};

}  // namespace gobbleroo
