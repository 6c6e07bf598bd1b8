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
void cBrowser::Handle(int location, Call&& call) {
  // A nested event (a question, or a pass of the tracker) may drop this connection while it
  // handles an event; it lives until the handler returns.
  const std::shared_ptr<cBrowser> self = weak_from_this().lock();
  Trap(reporter_, location, [&] {
    if (screening_ == nullptr) throw BrowserFailure::Make(BrowserFailure::kObjectNotSet);
    call(*screening_);
  });
}

void cBrowser::BeforeNavigate2(const FrameRef& /*pDisp*/, const std::string& URL, int Flags,
                               const std::string& /*TargetFrameName*/,
                               const std::string& /*PostData*/, const std::string& /*Headers*/,
                               bool& Cancel, LaterAnswer* later) {
  Handle(loc::kConnBeforeNavigate2, [&](BrowserScreening& s) {
    if ((Flags & kNavigationToldByBrowser) != 0) {
      s.DecideNavigation(URL, Cancel, later);
    } else {
      s.BeforeNavigate2(URL, Cancel, later);
    }
  });
}

void cBrowser::NewWindow2(WebBrowserPtr& /*ppDisp*/, bool& Cancel) {
  Handle(loc::kConnNewWindow2, [&](BrowserScreening& s) {
    // The pop-up is judged by the location of the window that asked for it; when that cannot be
    // read it is judged with an empty address.
    const WebBrowserPtr browser = browser_;
    std::string URL;
    try {
      if (browser) URL = browser->LocationURL();
    } catch (...) {
      URL.clear();
    }
    s.NewWindow(URL, Cancel);
  });
}

void cBrowser::ProgressChange(std::int32_t /*Progress*/, std::int32_t /*ProgressMax*/) {
  const std::shared_ptr<cBrowser> self = weak_from_this().lock();
  Trap(reporter_, loc::kConnProgressChange, [&] { pump_.DoEvents(); });
}

void cBrowser::TitleChange(const std::string& /*Text*/) {
  Handle(loc::kConnTitleChange, [&](BrowserScreening& s) {
    const WebBrowserPtr browser = browser_;
    if (!browser) throw BrowserFailure::Make(BrowserFailure::kObjectNotSet);
    // A refusal that comes after the user's answer closes the window if it is still there.
    const std::weak_ptr<WebBrowser> window = browser;
    LaterAnswer later([window](bool refuse) {
      const WebBrowserPtr open = window.lock();
      if (refuse && open) open->Quit();
    });
    s.TitleChange(*browser, &later);
  });
}

}  // namespace gobbleroo
