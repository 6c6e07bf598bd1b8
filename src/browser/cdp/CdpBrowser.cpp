#include "CdpBrowser.h"

#include <QTimer>
#include <algorithm>
#include <utility>

#include "JsonText.h"
#include "browser/BrowserFailure.h"
#include "browser/BrowserLocation.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

constexpr char kNetworkEvent[] = R"({"method":"Network.)";

}  // namespace

CdpBrowser::CdpBrowser(ErrorReporter& reporter, const QString& workerRecord,
                       const QString& refusalGuard)
    : reporter_(reporter),
      workers_(session_, targets_, reporter_, workerRecord),
      refusals_(session_, reporter_, refusalGuard) {
  refusals_.OnChange([this] { documents_.Update(); });
  // Decided when it was held already.
  documents_.SetReleased([this](const QString& url) { return holding_.TakeReleased(url); });
  refusals_.SetPageSession([this] {
    for (const auto& window : targets_.Windows()) {
      if (!window->IsGone() && !window->SessionId().isEmpty()) return window->SessionId();
    }
    return QString();
  });
  requests_.SetContinueGate(
      [this](std::function<void()> go) { refusals_.WhenCurrent(std::move(go)); });
  opener_.SetGate([this](std::function<void()> go) { refusals_.WhenCurrent(std::move(go)); });
}

CdpBrowser::~CdpBrowser() {
  for (const auto& window : targets_.Windows()) window->Detach();
}

void CdpBrowser::Connect(CdpTransport& transport) {
  if (session_.IsOpen()) Disconnected();
  session_.Open(transport);
  opener_.SetReady(false);
  SetUp();
}

// Everything is set up on the browser session, not per page: per page, the first navigation of
// a new window would be missed.
void CdpBrowser::SetUp() {
  auto pending = std::make_shared<int>(3);
  const CdpTransport* connection = session_.Connection();
  const CdpSession::Reply done = [this, pending, connection](const CdpMessage& reply) {
    if (reply.failed) {
      Trap(reporter_, loc::kCdpConnection, [&] {
        throw Failure(Failure::kInternalError,
                      "The browser refused to be watched: " + Std(reply.errorMessage));
      });
    }
    if (--*pending != 0 || session_.Connection() != connection) return;
    refusals_.WhenInPlace([this] { opener_.SetReady(true); });  // the refusals first
  };
  requests_.Enable({}, done);
  session_.Command("Target.setDiscoverTargets", {{"discover", true}}, {}, done);
  session_.Command("Target.setAutoAttach",
                   {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}}, {},
                   done);
  session_.Command("Browser.setDownloadBehavior",
                   {{"behavior", "default"}, {"eventsEnabled", true}});
}

void CdpBrowser::Disconnected() {
  if (!session_.IsOpen()) return;
  session_.Close();
  // Paused requests were released by the browser.
  requests_.Clear();
  refusals_.Disconnected();
  holding_.Disconnected();
  pages_.Disconnected();
  targets_.ForgetSessionsAndFrames();
  popUps_.Disconnected();
  opener_.Disconnected();
  RevokeAll();
}

void CdpBrowser::RevokeAll() {
  while (const std::shared_ptr<CdpWindow> window = targets_.TakeLast()) {
    popUps_.Forget(window->TargetId());
    window->Detach();
    Announce(false);
  }
}

std::shared_ptr<CdpWindow> CdpBrowser::WindowShowing(const QString& page, const QString& address) {
  const std::string held = (refusals_.HoldPage() + QLatin1Char('#') + address).toStdString();
  std::shared_ptr<CdpWindow> any;
  for (const auto& window : targets_.Windows()) {
    if (window->IsGone()) continue;
    const std::string at = window->LocationURL();
    if ((!page.isEmpty() && at == page.toStdString()) || at == held) return window;
    if (!any) any = window;
  }
  return any;
}

void CdpBrowser::CloseTarget(const QString& targetId) {
  session_.Command("Target.closeTarget", {{"targetId", targetId}});
}

std::vector<WebBrowserPtr> CdpBrowser::Windows() {
  const auto& windows = targets_.Windows();
  return std::vector<WebBrowserPtr>(windows.begin(), windows.end());
}

void CdpBrowser::HandleMessage(const QByteArray& bytes) {
  // The network domain is on only for the service-worker bypass: its events, several for every
  // request, are dropped unread.
  if (bytes.startsWith(kNetworkEvent)) return;
  Trap(reporter_, loc::kCdpMessage, [&] {
    const CdpMessage message = CdpMessage::Decode(bytes);
    if (!session_.TakeReply(message)) Dispatch(message);
  });
}

void CdpBrowser::Dispatch(const CdpMessage& message) {
  const QString& method = message.method;
  const QJsonObject& params = message.params;
  if (method == QLatin1String("Fetch.requestPaused")) {
    documents_.Paused(params, message.sessionId);
  } else if (method == QLatin1String("Target.targetCreated")) {
    OnTargetCreated(params.value(QLatin1String("targetInfo")).toObject());
  } else if (method == QLatin1String("Target.targetInfoChanged")) {
    OnTargetInfoChanged(params.value(QLatin1String("targetInfo")).toObject());
  } else if (method == QLatin1String("Target.targetDestroyed")) {
    OnTargetDestroyed(Text(params, "targetId"));
  } else if (method == QLatin1String("Target.attachedToTarget")) {
    OnAttached(message);
  } else if (method == QLatin1String("Target.detachedFromTarget")) {
    OnDetached(Text(params, "sessionId"));
  } else if (method == QLatin1String("Browser.downloadWillBegin")) {
    events_.Download(params);
  } else if (method == QLatin1String("Inspector.targetCrashed")) {
    refusals_.Crashed(message.sessionId);
  } else if (method == QLatin1String("Inspector.targetReloadedAfterCrash")) {
    refusals_.Reloaded(message.sessionId);
  } else if (method == QLatin1String("Runtime.bindingCalled") && refusals_.BindingCalled(params)) {
    // The extension's worker told what the rules held.
  } else if (method.startsWith(QLatin1String("Page.")) ||
             method == QLatin1String("Runtime.bindingCalled")) {
    events_.Raise(message);
  }
  // Other events carry nothing the windows need.
}

void CdpBrowser::OnTargetCreated(const QJsonObject& info) {
  if (Text(info, "type") != QLatin1String("page")) return;
  const QString id = Text(info, "targetId");
  if (id.isEmpty() || targets_.Page(id)) return;
  auto window = std::make_shared<CdpWindow>(this, id, targets_.NextHandle());
  const QString url = Text(info, "url");
  window->SetLocation(Std(url));
  // Paired and held back before it is announced (announcing lets events run): another pop-up of
  // the same opener must not take its address, and it must not run before it is decided.
  const bool atOnce = PopUpOrigin::Pair(popUps_, targets_, window, url, Text(info, "openerId"));
  const bool popUp = atOnce || popUps_.Undecided(id);
  if (popUp) held_.Hold(id);
  targets_.Add(window);
  Announce(true);
  // Decided now, on what its opener showed when it asked (it may move on, and write into the
  // pop-up before its page is asked for); one whose asking was not seen, at its first request.
  if (atOnce && popUps_.Undecided(id) && DecidePopUp(window)) ClosePopUp(window);
  // It runs once the requests its decision needs are held.
  if (popUp)
    documents_.Update([this, id] {
      if (const auto attached = held_.Release(id)) OnAttached(*attached);
    });
}

void CdpBrowser::OnTargetInfoChanged(const QJsonObject& info) {
  const auto window = targets_.Page(Text(info, "targetId"));
  if (window) window->SetLocation(Std(Text(info, "url")));
}

void CdpBrowser::OnTargetDestroyed(const QString& targetId) {
  const std::shared_ptr<CdpWindow> window = targets_.Page(targetId);
  if (!window || window->IsGone()) return;
  window->MarkGone();
  // A pop-up is decided on the window that opened it, with that window's address: an opener that
  // closes right after opening stays listed until then (or a while, for a pop-up that never asks).
  if (popUps_.AwaitsPopUps(targetId)) {
    const std::weak_ptr<CdpWindow> weak = window;
    QTimer::singleShot(kOpenerGraceMs, &timers_, [this, weak] {
      const auto opener = weak.lock();
      if (opener && targets_.Page(opener->TargetId()) == opener) Remove(opener);
    });
    return;
  }
  const QString openerId = popUps_.OpenerOf(targetId);
  Remove(window);
  ReleaseOpener(openerId);
}

void CdpBrowser::Remove(const std::shared_ptr<CdpWindow>& window) {
  if (!targets_.Unpage(window)) return;
  bool cancel = false;  // the window is already gone; nothing can keep it
  window->Raise([&](WebBrowserEvents& e) { e.WindowClosing(false, cancel); });
  targets_.Unlist(window);
  popUps_.Forget(window->TargetId());
  opener_.Forget(window->TargetId());
  window->Detach();
  Announce(false);
  documents_.Update();
}

void CdpBrowser::ReleaseOpener(const QString& openerId) {
  const auto opener = targets_.Page(openerId);
  if (opener && opener->IsGone() && !popUps_.AwaitsPopUps(openerId)) Remove(opener);
}

void CdpBrowser::OnAttached(const CdpMessage& message) {
  if (held_.Keep(message)) return;
  const QString session = Text(message.params, "sessionId");
  const QJsonObject info = message.params.value(QLatin1String("targetInfo")).toObject();
  const QString type = Text(info, "type");
  const QString targetId = Text(info, "targetId");
  const bool top = type == QLatin1String("page");
  std::shared_ptr<CdpWindow> page;
  if (top) {
    page = targets_.Page(targetId);
  } else if (type == QLatin1String("iframe")) {
    page = targets_.PageOfSession(message.sessionId);
    if (page) targets_.AddFrame(targetId, page->TargetId());
  }
  // The refusal guard's worker is the program's own.
  // (Its holding page, in a window or a frame, is the extension's too, but no worker.)
  const bool guard =
      type == QLatin1String("service_worker") && refusals_.Attached(session, Text(info, "url"));
  if (!guard &&
      (type == QLatin1String("service_worker") || type == QLatin1String("shared_worker"))) {
    // What a worker fetches for itself is screened too: the browser's interception misses it.
    requests_.Enable(session);
    if (type == QLatin1String("service_worker")) workers_.Attached(session, Text(info, "url"));
  }
  CdpSession::Reply setUp;
  if (page && top) {
    // A window we opened goes to its address once its session is set up, not before: its page
    // would run unwatched in a new process.
    const std::weak_ptr<CdpWindow> weak = page;
    setUp = [this, weak, pending = std::make_shared<int>(3)](const CdpMessage&) {
      const auto window = weak.lock();
      if (--*pending != 0 || !window || targets_.Page(window->TargetId()) != window) return;
      window->MarkWatched();
      opener_.GoToFirstAddress(window);
    };
  }
  // Asked before the title observer is installed: it would report that page's title first.
  if (page && top && page->OpenedByControlClick()) events_.ShownBeforeWatched(page, session);
  if (page) pages_.SetUp(page, session, top, setUp);
  if (page && top) workers_.Recheck();
  // Every auto-attached target waits for this, whatever it is; without it, it stays frozen. An
  // eaten pop-up is closed only once it runs (closing one held at the debugger freezes its
  // opener), and a moment later: its session refuses what the opener writes into it, which the
  // opener may still be sending when it runs; closed, nothing refuses that any more.
  std::weak_ptr<CdpWindow> popUp;
  if (page && page->TargetId() == targetId) popUp = page;
  const auto run = [this, popUp, setUp, session] {
    session_.Command("Runtime.runIfWaitingForDebugger", {}, session,
                     [this, popUp, setUp](const CdpMessage& reply) {
                       if (const auto window = popUp.lock();
                           window && popUps_.IsEaten(window->TargetId())) {
                         QTimer::singleShot(kEatenCloseMs, &timers_, [this, popUp] {
                           const auto eaten = popUp.lock();
                           if (eaten && targets_.Page(eaten->TargetId()) == eaten) {
                             CloseTarget(eaten->TargetId());
                           }
                         });
                       }
                       if (setUp) setUp(reply);
                     });
  };
  // A pop-up to be decided by its first request runs once that request is held.
  if (top && page && popUps_.Undecided(targetId)) {
    documents_.Update(run);
  } else {
    run();
  }
}

void CdpBrowser::OnDetached(const QString& sessionId) {
  const QString page = targets_.TakeSession(sessionId);
  refusals_.Detached(sessionId);
  requests_.Forget(sessionId);
  if (const auto window = targets_.Page(page); window && window->SessionId() == sessionId) {
    window->SetSessionId({});
  }
}

bool CdpBrowser::DecidePopUp(const std::shared_ptr<CdpWindow>& popUp) {
  const QString id = popUp->TargetId();
  popUps_.MarkDecided(id);
  const auto opener = targets_.Page(popUps_.OpenerOf(id));
  if (!opener) return false;
  bool cancel = false;
  WebBrowserPtr ppDisp;  // never handed back: the browser makes the window itself
  // Judged by what the opener showed when it asked, where that is known: it may have moved on.
  const std::string asked = popUps_.OpenerLocation(id);
  const std::string now = opener->LocationURL();
  if (!asked.empty()) opener->SetLocation(asked);
  // Control counts for a pop-up only where the user's Control-click opened it: one click, one
  // window.
  const std::int64_t click = opener->ControlClick();
  const std::string clickedIn = opener->ControlClickFrom();
  const bool byUser = opener->JustControlClicked();
  if (byUser) opener->NoteControlClick(0);
  {
    const ControlClickGate::Opening opening(controlClicks_, byUser);
    opener->Raise([&](WebBrowserEvents& e) { e.NewWindow2(ppDisp, cancel); });
  }
  if (byUser && !cancel) {
    popUp->MarkOpenedByControlClick();
    popUp->NoteControlClick(click, clickedIn);
    released_.Opened(popUp, popUps_.AddressOf(id));
  }
  // Unless the events raised meanwhile moved it on.
  if (!asked.empty() && opener->LocationURL() == asked) opener->SetLocation(now);
  popUps_.SetEaten(id, cancel);
  if (cancel) refusals_.Navigations().Skip(popUps_.AddressOf(id));  // its page counts nothing
  ReleaseOpener(opener->TargetId());
  documents_.Update();
  return cancel;
}

void CdpBrowser::ClosePopUp(const std::shared_ptr<CdpWindow>& popUp) {
  popUps_.SetEaten(popUp->TargetId(), true);
  // Not attached yet: it is shut off and closed once it has been let run (OnAttached).
  if (popUp->SessionId().isEmpty()) return;
  pages_.ShutOff(popUp->SessionId());
  CloseTarget(popUp->TargetId());
}

}  // namespace gobbleroo
