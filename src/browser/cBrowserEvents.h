#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BrowserScreening.h"
#include "ShellWindows.h"
#include "cBrowser.h"
#include "cBrowsers.h"
#include "core/ports/ErrorReporter.h"
#include "core/ports/EventPump.h"

namespace gobbleroo {

// The window tracker: keeps one connection on every open browser window, so that every window's
// events reach the screening. It re-attaches to all windows when one opens, and when one closes (at
// most four times after an opening).
class cBrowserEvents : private WindowListEvents {
 public:
  static constexpr std::int16_t kPassLimit = 5;
  static constexpr int kRetryLimit = 5;

  // Told when the tracker finds a newly opened window and after it followed a closing. Nothing in
  // the program needs these; they let a holder watch the tracker at work.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void BrowserCreated(const WebBrowserPtr& Browser) = 0;
    virtual void BrowserDestroyed() = 0;
  };

  // screening: what every connection hands its window's events to (may be null); listener may be
  // null. Creation makes the first attach-all pass.
  cBrowserEvents(WindowList& windows, ErrorReporter& reporter, EventPump& pump,
                 BrowserScreening* screening, Listener* listener);
  ~cBrowserEvents() override;
  cBrowserEvents(const cBrowserEvents&) = delete;
  cBrowserEvents& operator=(const cBrowserEvents&) = delete;

  void SetBrowsers(cBrowsers* Browsers) { m_oBrowsers = Browsers; }
  void AttachAll();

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

  WindowList& windows_;
  ErrorReporter& reporter_;
  EventPump& pump_;
  BrowserScreening* screening_;
  Listener* listener_;

  std::unique_ptr<ShellWindows> m_oShell;
  std::vector<std::pair<std::string, std::shared_ptr<cBrowser>>> m_colConnections;
  cBrowsers* m_oBrowsers = nullptr;
  std::int16_t m_intPasses = 0;
};

}  // namespace gobbleroo
