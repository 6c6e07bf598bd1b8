#include "DocumentHold.h"

#include <QTimer>
#include <utility>

#include "JsonText.h"

namespace gobbleroo {

void DocumentHold::Paused(const QJsonObject& params, const QString& session) {
  const QString requestId = Text(params, "requestId");
  const bool document = Text(params, "resourceType") == QLatin1String("Document");
  if (document && !targets_.PageOfFrame(Text(params, "frameId")) && pages_.ListingFrames()) {
    // Placed once the frames are listed; a list that never comes holds it no longer than that.
    const auto taken = std::make_shared<bool>(false);
    const auto again = [this, params, session, taken, connection = session_.Connection()] {
      if (std::exchange(*taken, true) || session_.Connection() != connection) return;
      Paused(params, session);
    };
    pages_.WhenFramesListed(again);
    QTimer::singleShot(kFrameListMs, &timers_, again);
    return;
  }
  if (!requests_.Hold(session, requestId)) return;
  // Exactly one answer, whatever happens below: what Cancel holds when the handlers are done
  // (or when one of them fails), unless a handler took the answer over to give it later (a
  // question to the user); a refusal still goes at once. Aborted keeps the old page: a true
  // cancel, with no error page.
  bool cancel = false;
  const char* reason = "Aborted";
  LaterAnswer later(requests_.Later(session, requestId, reason));
  const RequestInterception::AnswerOnExit answer(requests_, session, requestId, cancel, reason,
                                                 later);

  const QString frameId = Text(params, "frameId");
  const std::shared_ptr<CdpWindow> page = targets_.PageOfFrame(frameId);
  const QJsonObject request = params.value(QLatin1String("request")).toObject();
  if (!page || !document) {
    reason = "BlockedByClient";
    // A page that came without a request (blob:, data:) is decided before anything it asks for.
    if (page && popUps_.Undecided(page->TargetId()) && decide_(page)) close_(page);
    cancel = requests_.Refuses(page, Text(request, "url"), !Text(params, "networkId").isEmpty());
    if (!cancel) workers_.LetThrough(session, Text(params, "resourceType"), Text(request, "url"));
    return;
  }
  const bool top = frameId == page->TargetId();
  if (top && popUps_.Undecided(page->TargetId())) {
    popUps_.FirstRequest(page->TargetId(), Text(request, "url"),
                         request.value(QLatin1String("headers")).toObject());
    if (decide_(page)) {
      // Its page never reaches the server; then the window goes.
      cancel = true;
      requests_.Answer(session, requestId, true, reason);
      close_(page);
      return;
    }
  }
  if (popUps_.IsEaten(page->TargetId())) {
    cancel = true;
    return;
  }
  if (released_ && released_(Text(request, "url"))) return;
  const FrameRef frame{Std(frameId), top};
  const std::string url = Std(Text(request, "url"));
  // Put to the window already, at the error page of the rules' refusal.
  if (top && page->TakeControlRelease(url)) return;
  const std::string postData = Std(Text(request, "postData"));
  const std::string headers =
      RequestInterception::HeaderText(request.value(QLatin1String("headers")).toObject());
  // Control counts for the page of the user's Control-click, or the pop-up it opened, just after
  // the click; never for a frame.
  const ControlClickGate::Opening byUser(controlClicks_, top && page->JustControlClicked());
  // Where the browser tells of its navigations itself, they are counted and recorded from there;
  // one the Control key lets through is counted here, and recorded nowhere.
  int flags = refusals_.TellsNavigations() ? kNavigationToldByBrowser : 0;
  if (flags != 0 && controlClicks_ != nullptr && controlClicks_->ControlKeyDown()) {
    flags = 0;
    refusals_.Navigations().Skip(Text(request, "url"));
  }
  page->Raise([&](WebBrowserEvents& e) {
    e.BeforeNavigate2(frame, url, flags, std::string(), postData, headers, cancel, &later);
  });
}

// Documents alone are held on the browser while it refuses the rest itself, every request while it
// does not. What else a pop-up's decision needs is held on the sessions it concerns, never on the
// whole browser: a pop-up waiting to be decided by its first request, its opener meanwhile, and a
// window that opened an eaten pop-up (what it writes into the pop-up is asked for in its name, and
// only a held request tells the two apart).
void DocumentHold::Update(std::function<void()> then) {
  if (!session_.IsOpen()) {
    if (then) then();
    return;
  }
  using Pausing = RequestInterception::Pausing;
  const bool rules = refusals_.Refuses();
  requests_.HoldOn({}, rules ? Pausing::kDocuments : Pausing::kEveryRequest);
  for (const auto& window : targets_.Windows()) {
    const QString& session = window->SessionId();
    if (session.isEmpty() || window->IsGone()) continue;
    const QString& id = window->TargetId();
    const bool pending =
        popUps_.Undecided(id) || popUps_.AwaitsPopUps(id) || popUps_.OpenedEaten(id);
    requests_.HoldOn(session, rules && pending ? Pausing::kAllButDocuments : Pausing::kNothing);
  }
  requests_.WhenHeld(std::move(then));
}

}  // namespace gobbleroo
