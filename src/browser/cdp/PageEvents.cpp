#include "PageEvents.h"

#include "JsonText.h"

namespace gobbleroo {

void PageEvents::Raise(const CdpMessage& message) {
  const auto page = targets_.PageOfSession(message.sessionId);
  const QString& method = message.method;
  const QJsonObject& params = message.params;
  if (method == QLatin1String("Page.frameDetached")) {
    // A frame that moves to another process is swapped, not gone: it keeps its id and its page.
    if (Text(params, "reason") != QLatin1String("swap"))
      targets_.RemoveFrame(Text(params, "frameId"));
    return;
  }
  if (!page) return;
  // The holding page's title is the program's own.
  if (method == QLatin1String("Runtime.bindingCalled") &&
      Text(params, "name") == QLatin1String(PageWatch::kTitleBinding) && holding_.Showing(*page)) {
    return;
  }
  {
    // A window the user's Control-click opened shows what the user asked for: its title changes
    // count Control as the user holds it.
    const ControlClickGate::Opening byUser(controlClicks_, page->OpenedByControlClick());
    if (pages_.Raise(message, *page)) return;
  }
  if (method == QLatin1String("Page.windowOpen")) {
    popUps_.WindowAsked(page->TargetId(), Text(params, "url"), page->PageAddress());
  } else if (method == QLatin1String("Page.frameRequestedNavigation")) {
    // A modifier or middle click opens a window with no opener; this is its only trace.
    const QString disposition = Text(params, "disposition");
    if (disposition == QLatin1String("newTab") || disposition == QLatin1String("newWindow")) {
      popUps_.ClickAsked(page->TargetId(), Text(params, "url"), page->PageAddress());
    }
  } else if (method == QLatin1String("Page.frameAttached")) {
    targets_.AddFrame(Text(params, "frameId"), page->TargetId());
  } else if (method == QLatin1String("Page.frameNavigated")) {
    FrameNavigated(page->TargetId(), params.value(QLatin1String("frame")).toObject());
  }
}

void PageEvents::ShownBeforeWatched(const std::shared_ptr<CdpWindow>& window,
                                    const QString& session) {
  const std::weak_ptr<CdpWindow> weak = window;
  session_.Command("Page.getFrameTree", {}, session, [this, weak](const CdpMessage& reply) {
    const auto shown = weak.lock();
    const QJsonObject frame = reply.result.value(QLatin1String("frameTree"))
                                  .toObject()
                                  .value(QLatin1String("frame"))
                                  .toObject();
    if (!shown || shown->ShowsRefusal() || Text(frame, "unreachableUrl").isEmpty() ||
        targets_.Page(shown->TargetId()) != shown) {
      return;
    }
    FrameNavigated(shown->TargetId(), frame);
  });
}

void PageEvents::FrameNavigated(const QString& page, const QJsonObject& frame) {
  const auto window = targets_.Page(page);
  if (!window) return;
  const QString frameId = Text(frame, "id");
  const bool top = frameId == page;
  if (!top) targets_.AddFrame(frameId, page);
  const std::string url = Std(Text(frame, "url") + Text(frame, "urlFragment"));
  if (top) window->SetLocation(url);
  if (top && url != "about:blank") window->SetFirstAddress({});
  // A pop-up whose page came without a request (a service worker made it) is decided now.
  if (top && popUps_.Undecided(page) && decide_(window)) {
    close_(window);
    return;
  }
  const FrameRef ref{Std(frameId), top};
  // The holding page is the program's: the held address was screened when the worker told it.
  if (holding_.IsHoldingPage(Text(frame, "url"))) return;
  const QString unreachable = Text(frame, "unreachableUrl");
  const bool refused = top && !unreachable.isEmpty() && requests_.RefusesPage(unreachable);
  // A form posted to an address whose answer needs the user is refused too; its question comes
  // from the worker's report of it, not from the error page's title.
  if (top) {
    window->SetShowsRefusal(refused ||
                            (!unreachable.isEmpty() && requests_.HoldsPage(unreachable)));
  }
  if (refused) released_.Refused(window, unreachable);
  if (!unreachable.isEmpty()) {
    bool cancel = false;  // the error page is already shown
    window->Raise([&](WebBrowserEvents& e) {
      e.NavigateError(ref, Std(unreachable), Std(Text(frame, "name")), 0, cancel);
    });
  }
  window->Raise([&](WebBrowserEvents& e) { e.NavigateComplete2(ref, url); });
}

void PageEvents::Download(const QJsonObject& params) {
  const auto page = targets_.PageOfFrame(Text(params, "frameId"));
  if (!page) return;
  bool cancel = false;
  page->Raise([&](WebBrowserEvents& e) { e.FileDownload(cancel); });
  if (cancel) session_.Command("Browser.cancelDownload", {{"guid", Text(params, "guid")}});
}

}  // namespace gobbleroo
