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

// BeforeNavigate2's Flags: the browser tells of this navigation by its own events too, and it is
// counted and recorded from those; the handlers only decide it.
constexpr int kNavigationToldByBrowser = 0x10000;

// The twelve events of a browser window; a receiver overrides the ones it needs (the others do
// nothing). The by-reference arguments are the browser's own: what a handler leaves in them goes
// back to the browser. A navigation the browser can hold comes with
// later (else null): a handler may take its answer over and give it after it returned.
class WebBrowserEvents {
 public:
  virtual ~WebBrowserEvents() = default;
  virtual void BeforeNavigate2(const FrameRef& /*pDisp*/, const std::string& /*URL*/, int /*Flags*/,
                               const std::string& /*TargetFrameName*/,
                               const std::string& /*PostData*/, const std::string& /*Headers*/,
                               bool& /*Cancel*/, LaterAnswer* /*later*/) {}
  virtual void DocumentComplete(const FrameRef& /*pDisp*/, const std::string& /*URL*/) {}
  virtual void DownloadBegin() {}
  virtual void DownloadComplete() {}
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
