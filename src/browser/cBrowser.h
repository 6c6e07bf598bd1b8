#pragma once

#include <memory>

#include "BrowserScreening.h"
#include "WebBrowser.h"
#include "core/ports/ErrorReporter.h"
#include "core/ports/EventPump.h"

namespace gobbleroo {

// The connection to one browser window: it subscribes to the window's events and hands the ones
// the program decides on straight to the screening: a navigation, a title change (the location is
// screened) and a request for a new window (the pop-up decision, with this window's location).
// After a progress event it lets pending events run once. The other events need nothing.
class cBrowser : public WebBrowserEvents, public std::enable_shared_from_this<cBrowser> {
 public:
  // screening may be null: the screened events are then reported as failures.
  cBrowser(ErrorReporter& reporter, EventPump& pump, BrowserScreening* screening)
      : reporter_(reporter), pump_(pump), screening_(screening) {}
  ~cBrowser() override;

  // Assigning a browser subscribes to its events; replacing it or destroying the connection ends
  // the subscription.
  void SetBrowser(const WebBrowserPtr& browser);
  const WebBrowserPtr& Browser() const { return browser_; }

  void BeforeNavigate2(const FrameRef& pDisp, const std::string& URL, int Flags,
                       const std::string& TargetFrameName, const std::string& PostData,
                       const std::string& Headers, bool& Cancel, LaterAnswer* later) override;
  void NewWindow2(WebBrowserPtr& ppDisp, bool& Cancel) override;
  void ProgressChange(std::int32_t Progress, std::int32_t ProgressMax) override;
  void TitleChange(const std::string& Text) override;

 private:
  // Runs one handler with its failures reported under location; the screening is needed.
  template <typename Call>
  void Handle(int location, Call&& call);

  ErrorReporter& reporter_;
  EventPump& pump_;
  BrowserScreening* screening_;
  WebBrowserPtr browser_;
};

}  // namespace gobbleroo
