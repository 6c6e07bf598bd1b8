#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BrowserScreening.h"
#include "IBrowser.h"
#include "IEEventsHost.h"
#include "ShellWindows.h"
#include "cBrowser.h"
#include "cBrowsers.h"
#include "core/ports/ErrorReporter.h"
#include "core/ports/EventPump.h"

namespace gobbleroo {

// The window tracker: keeps one connection on every open browser window and turns their events
// into one stream of its own, each naming its window. It re-attaches to all windows when one
// opens, and when one closes (at most four times after an opening).
class cBrowserEvents : public IBrowser, private WindowListEvents {
 public:
  static constexpr std::int16_t kPassLimit = 5;
  static constexpr int kRetryLimit = 5;

  // events: the holder that receives the tracker's events (may be null); the tracker leaves the
  // address of NewWindow empty. Creation makes the
  // first attach-all pass.
  cBrowserEvents(WindowList& windows, ErrorReporter& reporter, EventPump& pump,
                 BrowserScreening* screening, IEEventsHost* events);
  ~cBrowserEvents() override;
  cBrowserEvents(const cBrowserEvents&) = delete;
  cBrowserEvents& operator=(const cBrowserEvents&) = delete;

  void SetBrowsers(cBrowsers* Browsers) { m_oBrowsers = Browsers; }
  void AttachAll();

  // IBrowser: each call raises the tracker's event with the current browser in front.
  void SetBrowserInst(const WebBrowserPtr& Browser) override;
  void BeforeNavigate2(const FrameRef& pDisp, const std::string& URL, int Flags,
                       const std::string& TargetFrameName, const std::string& PostData,
                       const std::string& Headers, bool& Cancel) override;
  void DocumentComplete(const FrameRef& pDisp, const std::string& URL) override;
  void DownLoadBegin() override;
  void DownLoadComplete() override;
  void FileDownload(bool& Cancel) override;
  void NavigateComplete2(const FrameRef& pDisp, const std::string& URL) override;
  void NavigateError(const FrameRef& pDisp, const std::string& URL, const std::string& Frame,
                     int StatusCode, bool& Cancel) override;
  void NewWindow2(WebBrowserPtr& ppDisp, bool& Cancel) override;
  void OnFullScreen(bool FullScreen) override;
  void ProgressChange(std::int32_t Progress, std::int32_t ProgressMax) override;
  void TitleChange(const std::string& Text) override;
  void WindowClosing(bool IsChildWindow, bool& Cancel) override;

  // The window list's events.
  void m_oShell_WindowRegistered(long lCookie);
  void m_oShell_WindowRevoked(long lCookie);

  std::int16_t Passes() const { return m_intPasses; }
  // The connection keys, in the order the connections were added.
  std::vector<std::string> ConnectionKeys() const;

 private:
  void WindowRegistered(long lCookie) override { m_oShell_WindowRegistered(lCookie); }
  void WindowRevoked(long lCookie) override { m_oShell_WindowRevoked(lCookie); }

  WebBrowserPtr FindNewWindow();
  bool ItemExists(const std::string& key) const;
  template <typename Raise>
  void RaiseEvent(int location, Raise&& raise);

  WindowList& windows_;
  ErrorReporter& reporter_;
  EventPump& pump_;
  BrowserScreening* screening_;
  IEEventsHost* events_;

  std::unique_ptr<ShellWindows> m_oShell;
  std::vector<std::pair<std::string, std::shared_ptr<cBrowser>>> m_colConnections;
  cBrowsers* m_oBrowsers = nullptr;
  WebBrowserPtr m_oCurrentBrowser;
  std::int16_t m_intPasses = 0;
};

}  // namespace gobbleroo
