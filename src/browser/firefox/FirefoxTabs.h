#pragma once

#include <QJsonObject>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FirefoxWindow.h"
#include "browser/AnnouncedWindowList.h"
#include "browser/ControlClickGate.h"
#include "core/ports/LaterAnswer.h"

namespace gobbleroo {

// The tabs of the protected Firefox as the list of browser windows, from what the extension tells
// of them, and their events: a document is BeforeNavigate2 on its tab, a new address
// NavigateComplete2, a new title TitleChange. A tab a page opened is a pop-up, decided (NewWindow2
// on the tab that opened it, judged by the address that tab showed when it opened it) before its
// first document goes anywhere; an eaten one the extension removes.
class FirefoxTabs : public AnnouncedWindowList {
 public:
  // How long a closed opener stays listed for a pop-up that never makes its first request.
  static constexpr int kOpenerGraceMs = 10000;
  // How long after the user's Control-click what it opens may still come.
  static constexpr int kControlClickMs = 1000;

  // send: a message to the extension (dropped while there is none).
  explicit FirefoxTabs(std::function<void(const QJsonObject&)> send) : send_(std::move(send)) {}
  ~FirefoxTabs() override;
  FirefoxTabs(const FirefoxTabs&) = delete;
  FirefoxTabs& operator=(const FirefoxTabs&) = delete;

  // A tab is there, showing url (empty: not known yet).
  void Created(int tabId, const std::string& url);
  // A page of openerId opened tabId, which is going to url. atOnce: nothing more will come before
  // the pop-up shows something (it makes no request of its own): it is decided now.
  void OpenedBy(int tabId, int openerId, const std::string& url, bool atOnce);
  void Moved(int tabId, const std::string& url);
  void Titled(int tabId, const std::string& url, const std::string& title);
  void Removed(int tabId);
  // A pop-up asks for something before its page (it may never ask for its page): it is decided
  // now, when it was not yet.
  void DecideNow(int tabId);
  // The user pressed a mouse button with Control held in a page of tabId, just now.
  void ControlClicked(int tabId);
  // Opened (may be null: never) while what the user's own Control-click started is raised: the
  // pop-up it opened, the first documents of that pop-up and of the page clicked in, and that
  // pop-up's title changes.
  void SetControlClickGate(ControlClickGate* gate) { controlClicks_ = gate; }
  // The extension has gone: every tab is revoked; a new one lists them again.
  void Disconnected();

  // A document of tabId (its top one, or a frame's). Leaves in cancel what the handlers left, or
  // true when it is a pop-up's that was eaten.
  void Document(int tabId, bool top, const std::string& frameId, const std::string& url,
                bool& cancel, LaterAnswer* later);

  std::vector<WebBrowserPtr> Windows() override;

 private:
  struct Tab {
    std::shared_ptr<FirefoxWindow> window;
    int openerId = -1;  // -1: no page opened it
    std::string openerLocation;
    bool decided = true;
    bool eaten = false;
    bool gone = false;  // removed, kept listed while pop-ups it opened are undecided
    // When the user last Control-clicked in it (0: never, or its pop-up took the click); for a
    // pop-up such a click opened, the time of that click.
    std::int64_t controlClick = 0;
    bool openedByControlClick = false;
  };
  static bool JustControlClicked(const Tab& tab);
  // Null: not listed.
  std::shared_ptr<Tab> Find(int tabId) const;
  std::shared_ptr<Tab> Ensure(int tabId);
  // Decides the pop-up in tab; true when it is eaten.
  bool Decide(Tab& tab);
  bool AwaitsPopUps(int openerId) const;
  void Remove(int tabId);
  void ReleaseOpener(int openerId);

  std::function<void(const QJsonObject&)> send_;
  // In the order they opened; shared, so that a tab stays whole while nested events change the
  // list.
  std::vector<std::shared_ptr<Tab>> tabs_;
  std::int64_t nextHandle_ = 1;
  ControlClickGate* controlClicks_ = nullptr;
  QObject timers_;
};

}  // namespace gobbleroo
