#include "PageWatch.h"

#include <QJsonArray>
#include <utility>

#include "JsonText.h"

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

// Installed beside it in every document: tells us of each click the user makes in it with Control
// held while it has the keyboard. What a page dispatches itself is not trusted, and the page cannot
// reach this world; ours is the first listener, installed before the page runs.
const char kControlClickWatch[] = R"JS((() => {
  const seen = (e) => {
    if (e.isTrusted && e.ctrlKey && document.hasFocus()) gobblerooControlClick('');
  };
  for (const type of ['mousedown', 'click', 'auxclick']) addEventListener(type, seen, true);
})();)JS";

// Every frame under tree (a frame tree as the browser gives it) is one of page's.
void AddFrames(CdpTargets& targets, const QJsonObject& tree, const QString& page) {
  // A session gone meanwhile lists nothing.
  const QString id = Text(tree.value(QLatin1String("frame")).toObject(), "id");
  if (id.isEmpty()) return;
  targets.AddFrame(id, page);
  for (const QJsonValue child : tree.value(QLatin1String("childFrames")).toArray()) {
    AddFrames(targets, child.toObject(), page);
  }
}

}  // namespace

void PageWatch::SetUp(const std::shared_ptr<CdpWindow>& page, const QString& sessionId, bool top,
                      const CdpSession::Reply& setUp) {
  targets_.AddSession(sessionId, page->TargetId());
  session_.Command("Page.enable", {}, sessionId, setUp);
  // A page's navigations and requests go to the network, where they are screened, not to a
  // service worker that could answer them itself. The bypass holds only while the session's
  // network domain is on; that keeps no bodies and sends no posted data.
  session_.Command(
      "Network.enable",
      {{"maxTotalBufferSize", 0}, {"maxResourceBufferSize", 0}, {"maxPostDataSize", 0}}, sessionId);
  session_.Command("Network.setBypassServiceWorker", {{"bypass", true}}, sessionId, setUp);
  if (top) page->SetSessionId(sessionId);
  // A pop-up eaten before it runs fetches nothing from the start, and is closed as soon as it
  // runs: it needs no title observer, and its opener waits inside window.open() until it runs.
  if (top && popUps_.IsEaten(page->TargetId())) {
    ShutOff(sessionId);
  } else if (top) {
    session_.Command("Page.setLifecycleEventsEnabled", {{"enabled", true}}, sessionId);
    session_.Command("Runtime.enable", {}, sessionId);
    session_.Command("Runtime.addBinding",
                     {{"name", QLatin1String(kTitleBinding)}, {"executionContextName", kWorld}},
                     sessionId);
    session_.Command(
        "Runtime.addBinding",
        {{"name", QLatin1String(kControlClickBinding)}, {"executionContextName", kWorld}},
        sessionId);
    for (const char* script : {kTitleObserver, kControlClickWatch}) {
      session_.Command(
          "Page.addScriptToEvaluateOnNewDocument",
          {{"source", QLatin1String(script)}, {"worldName", kWorld}, {"runImmediately", true}},
          sessionId);
    }
  }
  if (!top) {
    ++listing_;
    session_.Command("Page.getFrameTree", {}, sessionId,
                     [this, pageId = page->TargetId()](const CdpMessage& reply) {
                       if (listing_ == 0) return;  // disconnected meanwhile
                       AddFrames(targets_,
                                 reply.result.value(QLatin1String("frameTree")).toObject(), pageId);
                       if (--listing_ > 0) return;
                       for (const auto& then : std::exchange(listed_, {})) then();
                     });
  }
  // Out-of-process frames of this page attach through its own session.
  session_.Command("Target.setAutoAttach",
                   {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}},
                   sessionId);
}

void PageWatch::Disconnected() {
  listing_ = 0;
  listed_.clear();
}

// Refused in the page's own renderer: what an opener writes into a blank pop-up is asked for in
// the opener's frame, where a paused request cannot tell it from the opener's own.
void PageWatch::ShutOff(const QString& sessionId) {
  session_.Command("Network.setBlockedURLs", {{"urls", QJsonArray{"*"}}}, sessionId);
}

bool PageWatch::Raise(const CdpMessage& message, CdpWindow& page) {
  const QString& method = message.method;
  const QJsonObject& params = message.params;
  const bool ofTop = Text(params, "frameId") == page.TargetId();
  const FrameRef top{page.TargetId().toStdString(), true};
  if (method == QLatin1String("Page.navigatedWithinDocument")) {
    if (ofTop) {
      page.SetLocation(Text(params, "url").toStdString());
      const std::string url = page.LocationURL();
      page.Raise([&](WebBrowserEvents& e) { e.NavigateComplete2(top, url); });
    }
  } else if (method == QLatin1String("Page.loadEventFired")) {
    const std::string url = page.LocationURL();
    page.Raise([&](WebBrowserEvents& e) { e.DocumentComplete(top, url); });
  } else if (method == QLatin1String("Page.frameStartedLoading")) {
    if (ofTop) page.Raise([](WebBrowserEvents& e) { e.DownloadBegin(); });
  } else if (method == QLatin1String("Page.frameStoppedLoading")) {
    if (ofTop) page.Raise([](WebBrowserEvents& e) { e.DownloadComplete(); });
  } else if (method == QLatin1String("Page.lifecycleEvent")) {
    const QString name = Text(params, "name");
    const int progress = name == QLatin1String("DOMContentLoaded") ? 50
                         : name == QLatin1String("load")           ? 100
                                                                   : -1;
    if (ofTop && progress >= 0) {
      page.Raise([&](WebBrowserEvents& e) { e.ProgressChange(progress, 100); });
    }
  } else if (method == QLatin1String("Runtime.bindingCalled")) {
    const QString name = Text(params, "name");
    if (name == QLatin1String(kTitleBinding)) {
      // Screening it would count the refusal again, and close the window.
      if (page.ShowsRefusal()) return true;
      const std::string title = Text(params, "payload").toStdString();
      page.Raise([&](WebBrowserEvents& e) { e.TitleChange(title); });
    } else if (name == QLatin1String(kControlClickBinding)) {
      page.NoteControlClick(CdpWindow::Now(), page.LocationURL());
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace gobbleroo
