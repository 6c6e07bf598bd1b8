#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "AttachHold.h"
#include "CdpMessage.h"
#include "CdpSession.h"
#include "CdpTargets.h"
#include "CdpTransport.h"
#include "CdpWindow.h"
#include "ControlClickRelease.h"
#include "DocumentHold.h"
#include "HoldingPage.h"
#include "PageEvents.h"
#include "PageWatch.h"
#include "PopUpOrigin.h"
#include "PopUpPairing.h"
#include "RefusalGuard.h"
#include "RequestInterception.h"
#include "WindowOpener.h"
#include "WorkerImports.h"
#include "browser/AnnouncedWindowList.h"
#include "browser/ControlClickGate.h"
#include "browser/RequestScreening.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// Watches a Chromium browser through the DevTools protocol and presents its page targets as the
// list of browser windows, raising their events: a paused request goes to the document hold; a
// pop-up's creation (or its first document request, when its asking was not seen) is NewWindow2 on
// the window that opened it; a title observer installed in every document brings
// TitleChange. Lives across browser restarts: Connect starts watching a browser, Disconnected
// ends it. It routes each message to its parts: the protocol session, the registry of targets,
// sessions and frames, the pop-up pairing, the request interception and the document hold, the
// watch on each page and the opening of windows.
class CdpBrowser : public AnnouncedWindowList {
 public:
  static constexpr const char* kTitleBinding = PageWatch::kTitleBinding;
  // How long a closed opener stays listed for a pop-up that never makes its first request.
  static constexpr int kOpenerGraceMs = 10000;
  // How long an eaten pop-up stays open once it runs, refusing all it asks for.
  static constexpr int kEatenCloseMs = 300;

  // workerRecord: where the scripts of service workers are recorded (empty: not kept).
  // refusalGuard: the folder of the extension whose rules refuse requests that are no documents
  // (empty: none is loaded, and every request is held).
  explicit CdpBrowser(ErrorReporter& reporter, const QString& workerRecord = {},
                      const QString& refusalGuard = {});
  ~CdpBrowser() override;
  CdpBrowser(const CdpBrowser&) = delete;
  CdpBrowser& operator=(const CdpBrowser&) = delete;

  // Starts watching the browser on the other end of transport (not owned; it must outlive the
  // connection, which ends with Disconnected).
  void Connect(CdpTransport& transport);
  // The connection ended: every window is revoked, commands waiting for replies are dropped.
  void Disconnected();
  bool IsConnected() const { return session_.IsOpen(); }
  // Writes the extension the browser is to load, with the rules it starts with; failures are
  // thrown as Failure.
  void WriteExtension() { refusals_.WriteExtension(); }
  // Monitoring is in place (request interception, target discovery, auto-attach).
  bool IsReady() const { return opener_.IsReady(); }

  // Screens the requests that are no navigation of a known window (may be null: all let through).
  void SetRequestScreening(RequestScreening* screening) {
    requests_.SetScreening(screening);
    workers_.SetScreening(screening);
    refusals_.SetScreening(screening);
  }

  // Opened (may be null: never) while the adapter raises what the user's own Control-click started:
  // the pop-up it opened, and the first documents of that pop-up and of the page clicked in.
  void SetControlClickGate(ControlClickGate* gate) {
    controlClicks_ = gate;
    documents_.SetControlClickGate(gate);
    released_.SetControlClickGate(gate);
    holding_.SetControlClickGate(gate);
    events_.SetControlClickGate(gate);
  }

  // Opens address in a new window once monitoring is in place.
  void OpenUrl(const QString& address) { opener_.Open(address); }
  void CloseTarget(const QString& targetId);

  // One message from the browser. Messages that cannot be used are reported and dropped.
  void HandleMessage(const QByteArray& bytes);

  std::vector<WebBrowserPtr> Windows() override;

  // Paused requests not answered yet.
  int PausedRequests() const { return requests_.Held(); }

 private:
  void Dispatch(const CdpMessage& message);
  void SetUp();

  void OnTargetCreated(const QJsonObject& info);
  void OnTargetInfoChanged(const QJsonObject& info);
  void OnTargetDestroyed(const QString& targetId);
  // Takes a window off the list: its closing is raised and it is revoked.
  void Remove(const std::shared_ptr<CdpWindow>& window);
  // An opener that closed while its pop-ups waited goes once the last one is decided.
  void ReleaseOpener(const QString& openerId);
  void OnAttached(const CdpMessage& message);
  void OnDetached(const QString& sessionId);

  // Decides a pop-up on the window that opened it; true when it is eaten.
  bool DecidePopUp(const std::shared_ptr<CdpWindow>& popUp);
  // Lets an eaten pop-up run (never close one held at the debugger), then closes it.
  void ClosePopUp(const std::shared_ptr<CdpWindow>& popUp);
  void RevokeAll();
  // The window that shows page, or the holding page of address; any window when none does.
  std::shared_ptr<CdpWindow> WindowShowing(const QString& page, const QString& address);

  ErrorReporter& reporter_;
  CdpSession session_;
  CdpTargets targets_;
  PopUpPairing popUps_;
  AttachHold held_;  // windows kept at the debugger while their pop-up decision is made
  RequestInterception requests_{session_, popUps_, reporter_};
  PageWatch pages_{session_, targets_, popUps_};
  WindowOpener opener_{session_, targets_};
  WorkerImports workers_;
  RefusalGuard refusals_;
  DocumentHold documents_{
      session_,
      targets_,
      pages_,
      popUps_,
      requests_,
      workers_,
      refusals_,
      [this](const std::shared_ptr<CdpWindow>& popUp) { return DecidePopUp(popUp); },
      [this](const std::shared_ptr<CdpWindow>& popUp) { ClosePopUp(popUp); }};
  ControlClickRelease released_{session_, refusals_, requests_};
  HoldingPage holding_{session_, refusals_, [this](const QString& page, const QString& address) {
                         return WindowShowing(page, address);
                       }};
  PageEvents events_{session_,
                     targets_,
                     popUps_,
                     pages_,
                     requests_,
                     released_,
                     holding_,
                     [this](const std::shared_ptr<CdpWindow>& popUp) { return DecidePopUp(popUp); },
                     [this](const std::shared_ptr<CdpWindow>& popUp) { ClosePopUp(popUp); }};
  ControlClickGate* controlClicks_ = nullptr;
  QObject timers_;
};

}  // namespace gobbleroo
