#include "CdpBrowser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <algorithm>

#include "browser/BrowserFailure.h"
#include "browser/BrowserLocation.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

// Installed in every document, in a world of our own the page cannot see: tells us each new title
// of the top document (the protocol does not push titles).
const char kTitleObserver[] = R"JS((() => {
  if (window !== window.top) return;
  let last = null;
  const report = () => {
    const title = document.title;
    if (title === last) return;
    last = title;
    gobblerooTitleChanged(title);
  };
  new MutationObserver(report).observe(document, {subtree: true, childList: true, characterData: true});
  document.addEventListener('DOMContentLoaded', report);
  if (document.readyState !== 'loading') report();
})();)JS";

QString Text(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).toString();
}

std::string Std(const QString& text) {
  return text.toStdString();
}

// A pop-up that will make no document request (about:blank, data:, javascript:) must be decided
// when it is created.
bool MakesNoDocumentRequest(const QString& address) {
  return !address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
         !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

constexpr char kNetworkEvent[] = R"({"method":"Network.)";

// Every request, of every kind: documents are navigations, the rest meet the request veto.
QJsonObject EveryRequest() {
  return {{"urlPattern", "*"}, {"requestStage", "Request"}};
}

std::string HeaderText(const QJsonObject& headers) {
  std::string text;
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    text += Std(it.key()) + ": " + Std(it.value().toString()) + "\r\n";
  }
  return text;
}

}  // namespace

CdpBrowser::CdpBrowser(ErrorReporter& reporter) : reporter_(reporter) {}

CdpBrowser::~CdpBrowser() {
  for (const auto& window : windows_) window->Detach();
}

void CdpBrowser::Connect(CdpTransport& transport) {
  if (transport_ != nullptr) Disconnected();
  transport_ = &transport;
  ready_ = false;
  SetUp();
}

// Everything is set up on the browser session, not per page: per page, the first navigation of
// a new window would be missed.
void CdpBrowser::SetUp() {
  auto pending = std::make_shared<int>(3);
  CdpTransport* connection = transport_;
  const Reply done = [this, pending, connection](const CdpMessage& reply) {
    if (reply.failed) {
      Trap(reporter_, loc::kCdpConnection, [&] {
        throw Failure(Failure::kInternalError,
                      "The browser refused to be watched: " + Std(reply.errorMessage));
      });
    }
    if (--*pending != 0 || transport_ != connection) return;
    ready_ = true;
    const QStringList addresses = std::exchange(toOpen_, {});
    for (const QString& address : addresses) OpenUrl(address);
  };
  Command("Fetch.enable", {{"patterns", QJsonArray{EveryRequest()}}}, {}, done);
  Command("Target.setDiscoverTargets", {{"discover", true}}, {}, done);
  Command("Target.setAutoAttach",
          {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}}, {}, done);
  Command("Browser.setDownloadBehavior", {{"behavior", "default"}, {"eventsEnabled", true}});
}

void CdpBrowser::Disconnected() {
  if (transport_ == nullptr) return;
  transport_ = nullptr;
  ready_ = false;
  // Unanswered commands never get a reply now; paused requests were released by the browser.
  replies_.clear();
  paused_.clear();
  sessionPage_.clear();
  framePage_.clear();
  windowOpens_.clear();
  toNavigate_.clear();
  RevokeAll();
}

void CdpBrowser::RevokeAll() {
  while (!windows_.empty()) {
    const std::shared_ptr<CdpWindow> window = windows_.back();
    windows_.pop_back();
    pages_.remove(window->TargetId());
    window->Detach();
    Revoked();
  }
}

void CdpBrowser::OpenUrl(const QString& address) {
  if (!ready_) {
    toOpen_.append(address);
    return;
  }
  // A window opens blank and goes to its address once it is watched: a service worker could
  // otherwise make its first page before the bypass holds.
  if (address.isEmpty()) {
    Command("Target.createTarget", {{"url", QStringLiteral("about:blank")}});
    return;
  }
  Command("Target.createTarget", {{"url", QStringLiteral("about:blank")}}, {},
          [this, address](const CdpMessage& reply) {
            const QString targetId = Text(reply.result, "targetId");
            if (targetId.isEmpty()) return;
            toNavigate_.insert(targetId, address);
            if (const auto window = pages_.value(targetId)) GoToFirstAddress(window);
          });
}

void CdpBrowser::GoToFirstAddress(const std::shared_ptr<CdpWindow>& window) {
  const QString targetId = window->TargetId();
  if (!toNavigate_.contains(targetId)) return;
  window->firstAddress = Std(toNavigate_.value(targetId));
  if (!window->watched || window->sessionId.isEmpty()) return;
  Command("Page.navigate", {{"url", toNavigate_.take(targetId)}}, window->sessionId);
}

void CdpBrowser::CloseTarget(const QString& targetId) {
  Command("Target.closeTarget", {{"targetId", targetId}});
}

void CdpBrowser::Command(const char* method, const QJsonObject& params, const QString& session,
                         Reply reply) {
  if (transport_ == nullptr) return;
  const qint64 id = nextId_++;
  QJsonObject message{{"id", id}, {"method", QLatin1String(method)}, {"params", params}};
  if (!session.isEmpty()) message.insert(QLatin1String("sessionId"), session);
  if (reply) replies_.insert(id, std::move(reply));
  transport_->Send(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

std::vector<WebBrowserPtr> CdpBrowser::Windows() {
  return std::vector<WebBrowserPtr>(windows_.begin(), windows_.end());
}

void CdpBrowser::Subscribe(WindowListEvents* sink) {
  sinks_.push_back(sink);
}

void CdpBrowser::Unsubscribe(WindowListEvents* sink) {
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void CdpBrowser::Registered() {
  const auto sinks = sinks_;
  for (WindowListEvents* sink : sinks) {
    if (std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) sink->WindowRegistered(0);
  }
}

void CdpBrowser::Revoked() {
  const auto sinks = sinks_;
  for (WindowListEvents* sink : sinks) {
    if (std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) sink->WindowRevoked(0);
  }
}

void CdpBrowser::HandleMessage(const QByteArray& bytes) {
  // The network domain is on only for the service-worker bypass: its events, several for every
  // request, are dropped unread.
  if (bytes.startsWith(kNetworkEvent)) return;
  Trap(reporter_, loc::kCdpMessage, [&] {
    const CdpMessage message = CdpMessage::Decode(bytes);
    if (message.IsReply()) {
      const auto it = replies_.find(message.id);
      if (it == replies_.end()) {
        if (message.id >= nextId_) {
          throw Failure(Failure::kTypeMismatch, "Malformed browser message: reply to no command");
        }
        return;  // a reply nobody waits for
      }
      const Reply reply = std::move(it.value());
      replies_.erase(it);
      reply(message);
      return;
    }
    Dispatch(message);
  });
}

void CdpBrowser::Dispatch(const CdpMessage& message) {
  const QString& method = message.method;
  const QJsonObject& params = message.params;
  if (method == QLatin1String("Fetch.requestPaused")) {
    OnRequestPaused(params, message.sessionId);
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
  } else if (method == QLatin1String("Page.windowOpen")) {
    if (const auto opener = PageOfSession(message.sessionId)) {
      auto& asked = windowOpens_[opener->TargetId()];
      asked.push_back(Text(params, "url"));
      if (asked.size() > 64) asked.pop_front();  // requests whose window never came
    }
  } else if (method == QLatin1String("Page.frameRequestedNavigation")) {
    // A modifier or middle click opens a window with no opener; this is its only trace.
    const QString disposition = Text(params, "disposition");
    const auto page = PageOfSession(message.sessionId);
    if (page &&
        (disposition == QLatin1String("newTab") || disposition == QLatin1String("newWindow"))) {
      auto& asked = clickOpens_[page->TargetId()];
      asked.push_back(Text(params, "url"));
      if (asked.size() > 64) asked.pop_front();
    }
  } else if (method == QLatin1String("Page.frameAttached")) {
    if (const auto page = PageOfSession(message.sessionId)) {
      framePage_.insert(Text(params, "frameId"), page->TargetId());
    }
  } else if (method == QLatin1String("Page.frameDetached")) {
    // A frame that moves to another process is swapped, not gone: it keeps its id and its page.
    if (Text(params, "reason") != QLatin1String("swap")) framePage_.remove(Text(params, "frameId"));
  } else if (method == QLatin1String("Page.frameNavigated")) {
    if (const auto page = PageOfSession(message.sessionId)) {
      OnFrameNavigated(page->TargetId(), params.value(QLatin1String("frame")).toObject());
    }
  } else if (method == QLatin1String("Page.navigatedWithinDocument")) {
    const auto page = PageOfSession(message.sessionId);
    if (page && Text(params, "frameId") == page->TargetId()) {
      page->SetLocation(Std(Text(params, "url")));
      const FrameRef top{Std(page->TargetId()), true};
      const std::string url = page->LocationURL();
      page->Raise([&](WebBrowserEvents& e) { e.NavigateComplete2(top, url); });
    }
  } else if (method == QLatin1String("Page.loadEventFired")) {
    if (const auto page = PageOfSession(message.sessionId)) {
      const FrameRef top{Std(page->TargetId()), true};
      const std::string url = page->LocationURL();
      page->Raise([&](WebBrowserEvents& e) { e.DocumentComplete(top, url); });
    }
  } else if (method == QLatin1String("Page.frameStartedLoading") ||
             method == QLatin1String("Page.frameStoppedLoading")) {
    const auto page = PageOfSession(message.sessionId);
    if (page && Text(params, "frameId") == page->TargetId()) {
      if (method.endsWith(QLatin1String("StartedLoading"))) {
        page->Raise([](WebBrowserEvents& e) { e.DownloadBegin(); });
      } else {
        page->Raise([](WebBrowserEvents& e) { e.DownloadComplete(); });
      }
    }
  } else if (method == QLatin1String("Page.lifecycleEvent")) {
    const auto page = PageOfSession(message.sessionId);
    const QString name = Text(params, "name");
    if (page && Text(params, "frameId") == page->TargetId()) {
      const int progress = name == QLatin1String("DOMContentLoaded") ? 50
                           : name == QLatin1String("load")           ? 100
                                                                     : -1;
      if (progress >= 0) {
        page->Raise([&](WebBrowserEvents& e) { e.ProgressChange(progress, 100); });
      }
    }
  } else if (method == QLatin1String("Runtime.bindingCalled")) {
    const auto page = PageOfSession(message.sessionId);
    if (page && Text(params, "name") == QLatin1String(kTitleBinding)) {
      const std::string title = Std(Text(params, "payload"));
      page->Raise([&](WebBrowserEvents& e) { e.TitleChange(title); });
    }
  } else if (method == QLatin1String("Browser.downloadWillBegin")) {
    OnDownload(params);
  }
  // Other events carry nothing the windows need.
}

void CdpBrowser::OnTargetCreated(const QJsonObject& info) {
  if (Text(info, "type") != QLatin1String("page")) return;
  const QString id = Text(info, "targetId");
  if (id.isEmpty() || pages_.contains(id)) return;
  auto window = std::make_shared<CdpWindow>(this, id, nextHandle_++);
  const QString url = Text(info, "url");
  window->SetLocation(Std(url));
  window->openerId = Text(info, "openerId");
  window->openerFrameId = Text(info, "openerFrameId");
  const QString clickOpener = TakeClickOpener(url);
  if (window->openerId.isEmpty()) window->openerId = clickOpener;
  // Paired before the window is announced: announcing it lets events run, and another pop-up
  // of the same opener created meanwhile must not take this one's address.
  QString address;
  if (auto asked = windowOpens_.find(Text(info, "openerId"));
      asked != windowOpens_.end() && !asked->empty()) {
    address = asked->front();
    asked->pop_front();
  }
  windows_.push_back(window);
  pages_.insert(id, window);
  framePage_.insert(id, id);
  Registered();

  // Otherwise a pop-up is decided at its first request.
  if (!address.isEmpty() && MakesNoDocumentRequest(address) && DecidePopUp(window)) {
    ClosePopUp(window);
  }
}

QString CdpBrowser::TakeClickOpener(const QString& address) {
  if (address.isEmpty()) return {};
  for (auto it = clickOpens_.begin(); it != clickOpens_.end(); ++it) {
    auto& asked = it.value();
    const auto found = std::find(asked.begin(), asked.end(), address);
    if (found != asked.end()) {
      asked.erase(found);
      return it.key();
    }
  }
  return {};
}

void CdpBrowser::OnTargetInfoChanged(const QJsonObject& info) {
  const auto window = pages_.value(Text(info, "targetId"));
  if (window) window->SetLocation(Std(Text(info, "url")));
}

void CdpBrowser::OnTargetDestroyed(const QString& targetId) {
  const std::shared_ptr<CdpWindow> window = pages_.value(targetId);
  if (!window || window->destroyed) return;
  window->destroyed = true;
  // A pop-up is decided on the window that opened it, with that window's address: an opener that
  // closes right after opening stays listed until then (or a while, for a pop-up that never asks).
  if (AwaitsPopUps(targetId)) {
    const std::weak_ptr<CdpWindow> weak = window;
    QTimer::singleShot(kOpenerGraceMs, &timers_, [this, weak] {
      const auto opener = weak.lock();
      if (opener && pages_.value(opener->TargetId()) == opener) Remove(opener);
    });
    return;
  }
  Remove(window);
  ReleaseOpener(window->openerId);
}

void CdpBrowser::Remove(const std::shared_ptr<CdpWindow>& window) {
  const QString targetId = window->TargetId();
  if (pages_.value(targetId) != window) return;
  pages_.remove(targetId);
  bool cancel = false;  // the window is already gone; nothing can keep it
  window->Raise([&](WebBrowserEvents& e) { e.WindowClosing(false, cancel); });
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  windowOpens_.remove(targetId);
  clickOpens_.remove(targetId);
  toNavigate_.remove(targetId);
  for (auto it = framePage_.begin(); it != framePage_.end();) {
    it = it.value() == targetId ? framePage_.erase(it) : std::next(it);
  }
  window->Detach();
  Revoked();
}

// A blank pop-up's requests name the frame that opened it until it shows a page of its own: while
// an eaten one is still there, what that frame asks for is what its opener writes into it.
bool CdpBrowser::EatenPopUpOfFrame(const QString& frameId) const {
  return !frameId.isEmpty() && std::any_of(windows_.begin(), windows_.end(), [&](const auto& w) {
    return w->eaten && !w->destroyed && w->openerFrameId == frameId;
  });
}

bool CdpBrowser::AwaitsPopUps(const QString& openerId) const {
  return std::any_of(windows_.begin(), windows_.end(), [&](const auto& w) {
    return w->openerId == openerId && !w->popUpDecided && !w->destroyed;
  });
}

void CdpBrowser::ReleaseOpener(const QString& openerId) {
  const auto opener = pages_.value(openerId);
  if (opener && opener->destroyed && !AwaitsPopUps(openerId)) Remove(opener);
}

void CdpBrowser::OnAttached(const CdpMessage& message) {
  const QString session = Text(message.params, "sessionId");
  const QJsonObject info = message.params.value(QLatin1String("targetInfo")).toObject();
  const QString type = Text(info, "type");
  const QString targetId = Text(info, "targetId");
  std::shared_ptr<CdpWindow> page;
  if (type == QLatin1String("page")) {
    page = pages_.value(targetId);
  } else if (type == QLatin1String("iframe")) {
    page = PageOfSession(message.sessionId);
    if (page) framePage_.insert(targetId, page->TargetId());
  }
  if (type == QLatin1String("service_worker") || type == QLatin1String("shared_worker")) {
    // What a worker fetches for itself is screened too (the browser's own interception does not
    // see it).
    Command("Fetch.enable", {{"patterns", QJsonArray{EveryRequest()}}}, session);
  }
  Reply setUp;
  if (page) {
    sessionPage_.insert(session, page->TargetId());
    // A window we opened goes to its address once these hold, not before: its page would run
    // unwatched in a new process.
    if (type == QLatin1String("page")) {
      const std::weak_ptr<CdpWindow> weak = page;
      setUp = [this, weak, pending = std::make_shared<int>(3)](const CdpMessage&) {
        const auto window = weak.lock();
        if (--*pending != 0 || !window || pages_.value(window->TargetId()) != window) return;
        window->watched = true;
        GoToFirstAddress(window);
      };
    }
    Command("Page.enable", {}, session, setUp);
    // A page's navigations and requests go to the network, where they are screened, not to a
    // service worker that could answer them itself. The bypass holds only while the session's
    // network domain is on; that keeps no bodies and sends no posted data.
    Command("Network.enable",
            {{"maxTotalBufferSize", 0}, {"maxResourceBufferSize", 0}, {"maxPostDataSize", 0}},
            session);
    Command("Network.setBypassServiceWorker", {{"bypass", true}}, session, setUp);
    if (type == QLatin1String("page")) {
      page->sessionId = session;
      // A pop-up eaten before it runs (a blank one) fetches nothing: what its opener writes into
      // it is fetched through the opener's frame once the window is gone, out of our sight.
      if (page->eaten) Command("Network.setBlockedURLs", {{"urls", QJsonArray{"*"}}}, session);
      Command("Page.setLifecycleEventsEnabled", {{"enabled", true}}, session);
      Command("Runtime.enable", {}, session);
      Command("Runtime.addBinding",
              {{"name", QLatin1String(kTitleBinding)}, {"executionContextName", kWorld}}, session);
      Command("Page.addScriptToEvaluateOnNewDocument",
              {{"source", QLatin1String(kTitleObserver)},
               {"worldName", kWorld},
               {"runImmediately", true}},
              session);
    }
    // Out-of-process frames of this page attach through its own session.
    Command("Target.setAutoAttach",
            {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}}, session);
  }
  // Every auto-attached target waits for this, whatever it is; without it, it stays frozen. An
  // eaten pop-up is closed only once it runs: closing one held at the debugger freezes its opener.
  std::weak_ptr<CdpWindow> popUp;
  if (page && page->TargetId() == targetId) popUp = page;
  Command("Runtime.runIfWaitingForDebugger", {}, session,
          [this, popUp, setUp](const CdpMessage& reply) {
            const auto window = popUp.lock();
            if (window && window->eaten && pages_.contains(window->TargetId())) {
              CloseTarget(window->TargetId());
            }
            if (setUp) setUp(reply);
          });
}

void CdpBrowser::OnDetached(const QString& sessionId) {
  const QString page = sessionPage_.take(sessionId);
  if (const auto window = pages_.value(page); window && window->sessionId == sessionId) {
    window->sessionId.clear();
  }
}

std::shared_ptr<CdpWindow> CdpBrowser::PageOfSession(const QString& sessionId) const {
  if (sessionId.isEmpty()) return nullptr;
  return pages_.value(sessionPage_.value(sessionId));
}

std::shared_ptr<CdpWindow> CdpBrowser::PageOfFrame(const QString& frameId) const {
  return pages_.value(framePage_.value(frameId));
}

bool CdpBrowser::DecidePopUp(const std::shared_ptr<CdpWindow>& popUp) {
  popUp->popUpDecided = true;
  const auto opener = pages_.value(popUp->openerId);
  if (!opener) return false;
  bool cancel = false;
  WebBrowserPtr ppDisp;  // never handed back: the browser makes the window itself
  opener->Raise([&](WebBrowserEvents& e) { e.NewWindow2(ppDisp, cancel); });
  popUp->eaten = cancel;
  ReleaseOpener(opener->TargetId());
  return cancel;
}

void CdpBrowser::ClosePopUp(const std::shared_ptr<CdpWindow>& popUp) {
  popUp->eaten = true;
  // Not attached yet: it is closed once it has been let run (OnAttached).
  if (!popUp->sessionId.isEmpty()) CloseTarget(popUp->TargetId());
}

void CdpBrowser::Answer(const QString& session, const QString& requestId, bool cancel,
                        const char* reason) {
  // A worker's own requests are paused, and answered, on its session.
  if (!paused_.remove(session + QLatin1Char('/') + requestId)) return;
  if (cancel) {
    Command("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", reason}}, session);
  } else {
    Command("Fetch.continueRequest", {{"requestId", requestId}}, session);
  }
}

bool CdpBrowser::RefusesRequest(const std::shared_ptr<CdpWindow>& page, const QString& frameId,
                                const QString& url) {
  // Nothing of an eaten pop-up loads, whatever its opener writes into it.
  if (page && page->eaten) return true;
  if (EatenPopUpOfFrame(frameId)) return true;
  if (requests_ == nullptr) return false;
  std::string pageAddress = page ? page->LocationURL() : std::string();
  // The page may run before its address is reported.
  if (page && pageAddress == "about:blank" && !page->firstAddress.empty()) {
    pageAddress = page->firstAddress;
  }
  return requests_->Refuses(Std(url), pageAddress);
}

void CdpBrowser::OnRequestPaused(const QJsonObject& params, const QString& session) {
  const QString requestId = Text(params, "requestId");
  const QString key = session + QLatin1Char('/') + requestId;
  if (requestId.isEmpty() || paused_.contains(key)) return;
  paused_.insert(key);
  // Exactly one answer, whatever happens below: what Cancel holds when the handlers are done
  // (or when one of them fails). Aborted keeps the old page: a true cancel, with no error page.
  bool cancel = false;
  const char* reason = "Aborted";
  struct AnswerOnExit {
    CdpBrowser* self;
    const QString& session;
    const QString& id;
    bool& cancel;
    const char*& reason;
    ~AnswerOnExit() { self->Answer(session, id, cancel, reason); }
  } answer{this, session, requestId, cancel, reason};

  const QString frameId = Text(params, "frameId");
  const std::shared_ptr<CdpWindow> page = PageOfFrame(frameId);
  const QJsonObject request = params.value(QLatin1String("request")).toObject();
  if (!page || Text(params, "resourceType") != QLatin1String("Document")) {
    reason = "BlockedByClient";
    cancel = RefusesRequest(page, frameId, Text(request, "url"));
    return;
  }
  const bool top = frameId == page->TargetId();
  if (top && !page->openerId.isEmpty() && !page->popUpDecided) {
    if (DecidePopUp(page)) {
      // Its page never reaches the server; then the window goes.
      cancel = true;
      Answer(session, requestId, true, reason);
      ClosePopUp(page);
      return;
    }
  }
  if (page->eaten) {
    cancel = true;
    return;
  }
  const FrameRef frame{Std(frameId), top};
  const std::string url = Std(Text(request, "url"));
  const std::string postData = Std(Text(request, "postData"));
  const std::string headers = HeaderText(request.value(QLatin1String("headers")).toObject());
  page->Raise([&](WebBrowserEvents& e) {
    e.BeforeNavigate2(frame, url, 0, std::string(), postData, headers, cancel);
  });
}

void CdpBrowser::OnFrameNavigated(const QString& page, const QJsonObject& frame) {
  const auto window = pages_.value(page);
  if (!window) return;
  const QString frameId = Text(frame, "id");
  const bool top = frameId == page;
  if (!top) framePage_.insert(frameId, page);
  const std::string url = Std(Text(frame, "url") + Text(frame, "urlFragment"));
  if (top) window->SetLocation(url);
  if (top && url != "about:blank") window->firstAddress.clear();
  // A pop-up whose page came without a request (a service worker made it) is decided now.
  if (top && !window->openerId.isEmpty() && !window->popUpDecided && DecidePopUp(window)) {
    ClosePopUp(window);
    return;
  }
  const FrameRef ref{Std(frameId), top};
  const QString unreachable = Text(frame, "unreachableUrl");
  if (!unreachable.isEmpty()) {
    bool cancel = false;  // the error page is already shown
    window->Raise([&](WebBrowserEvents& e) {
      e.NavigateError(ref, Std(unreachable), Std(Text(frame, "name")), 0, cancel);
    });
  }
  window->Raise([&](WebBrowserEvents& e) { e.NavigateComplete2(ref, url); });
}

void CdpBrowser::OnDownload(const QJsonObject& params) {
  const auto page = PageOfFrame(Text(params, "frameId"));
  if (!page) return;
  bool cancel = false;
  page->Raise([&](WebBrowserEvents& e) { e.FileDownload(cancel); });
  if (cancel) Command("Browser.cancelDownload", {{"guid", Text(params, "guid")}});
}

}  // namespace gobbleroo
