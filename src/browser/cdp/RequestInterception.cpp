#include "RequestInterception.h"

#include <QJsonArray>
#include <utility>

#include "browser/BrowserLocation.h"
#include "core/Failure.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

QString Key(const QString& sessionId, const QString& requestId) {
  return sessionId + QLatin1Char('/') + requestId;
}

QJsonObject Pattern(const char* type) {
  QJsonObject pattern{{"urlPattern", "*"}, {"requestStage", "Request"}};
  if (type != nullptr) pattern.insert(QStringLiteral("resourceType"), QLatin1String(type));
  return pattern;
}

// Documents are navigations; the rest meet the request veto.
QJsonArray Patterns(RequestInterception::Pausing hold) {
  using Pausing = RequestInterception::Pausing;
  if (hold == Pausing::kEveryRequest) return {Pattern(nullptr)};
  if (hold == Pausing::kDocuments) return {Pattern("Document")};
  // The types the browser's filter takes (it refuses the whole list for one it does not know).
  QJsonArray patterns;
  for (const char* type : {"Stylesheet", "Image", "Media", "Font", "Script", "XHR", "Fetch",
                           "EventSource", "Ping", "CSPViolationReport", "Other"}) {
    patterns.append(Pattern(type));
  }
  return patterns;
}

}  // namespace

void RequestInterception::Enable(const QString& sessionId, CdpSession::Reply done) {
  if (sessionId.isEmpty()) browserHold_ = Pausing::kEveryRequest;
  session_.Command("Fetch.enable", {{"patterns", Patterns(Pausing::kEveryRequest)}}, sessionId,
                   std::move(done));
}

RequestInterception::Pausing RequestInterception::HoldOf(const QString& sessionId) const {
  return sessionId.isEmpty() ? browserHold_ : pageHolds_.value(sessionId, Pausing::kNothing);
}

void RequestInterception::HoldOn(const QString& sessionId, Pausing hold) {
  if (HoldOf(sessionId) == hold) return;
  if (sessionId.isEmpty()) {
    browserHold_ = hold;
  } else if (hold == Pausing::kNothing) {
    pageHolds_.remove(sessionId);
  } else {
    pageHolds_.insert(sessionId, hold);
  }
  ++changing_;
  const std::weak_ptr<int> weak = connection_;
  const int connection = *connection_;
  const auto done = [this, weak, connection, sessionId](const CdpMessage& reply) {
    const std::shared_ptr<int> alive = weak.lock();
    if (!alive || *alive != connection) return;
    // A page's session may end before it hears of it; anything else leaves requests unheld.
    if (reply.failed && (sessionId.isEmpty() || pageHolds_.contains(sessionId)) &&
        !reply.errorMessage.contains(QLatin1String("not found"))) {
      Trap(reporter_, loc::kCdpConnection, [&] {
        throw Failure(Failure::kInternalError,
                      "The browser did not hold the requests it was asked to: " +
                          reply.errorMessage.toStdString());
      });
    }
    if (--changing_ == 0) RunAfterChanges();
  };
  if (hold == Pausing::kNothing) {
    session_.Command("Fetch.disable", {}, sessionId, done);
  } else {
    session_.Command("Fetch.enable", {{"patterns", Patterns(hold)}}, sessionId, done);
  }
}

void RequestInterception::WhenHeld(std::function<void()> then) {
  if (then) afterChanges_.push_back(std::move(then));
  // A change the browser has not answered yet may not be in force.
  if (changing_ == 0) RunAfterChanges();
}

void RequestInterception::RunAfterChanges() {
  for (auto& then : std::exchange(afterChanges_, {})) then();
}

bool RequestInterception::Hold(const QString& sessionId, const QString& requestId) {
  const QString key = Key(sessionId, requestId);
  if (requestId.isEmpty() || paused_.contains(key)) return false;
  paused_.insert(key);
  return true;
}

void RequestInterception::Answer(const QString& sessionId, const QString& requestId, bool cancel,
                                 const char* reason) {
  if (!paused_.remove(Key(sessionId, requestId))) return;
  if (cancel) {
    session_.Command("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", reason}},
                     sessionId);
  } else {
    const std::weak_ptr<int> weak = connection_;
    const int connection = *connection_;
    auto go = [this, weak, connection, sessionId, requestId] {
      const std::shared_ptr<int> alive = weak.lock();
      if (!alive || *alive != connection) return;
      session_.Command("Fetch.continueRequest", {{"requestId", requestId}}, sessionId);
    };
    if (gate_) {
      gate_(std::move(go));
    } else {
      go();
    }
  }
}

LaterAnswer::Give RequestInterception::Later(const QString& sessionId, const QString& requestId,
                                             const char* reason) {
  const std::weak_ptr<int> weak = connection_;
  const int connection = *connection_;
  return [this, weak, connection, sessionId, requestId, reason](bool refuse) {
    const std::shared_ptr<int> alive = weak.lock();
    if (!alive || *alive != connection) return;
    Answer(sessionId, requestId, refuse, reason);
  };
}

bool RequestInterception::Refuses(const std::shared_ptr<CdpWindow>& page, const QString& url,
                                  bool reported) {
  // Nothing of an eaten pop-up loads. What its opener writes into a blank one is asked for in the
  // opener's frame, as the opener's own requests are: the pop-up's own session refuses that while
  // it is there. What the written page asks for once the pop-up is gone (an image loads later)
  // no session reports, while every request of the opener's own documents is reported.
  if (page &&
      (popUps_.IsEaten(page->TargetId()) || (!reported && popUps_.OpenedEaten(page->TargetId())))) {
    return true;
  }
  if (screening_ == nullptr) return false;
  return screening_->Refuses(url.toStdString(), page ? page->PageAddress() : std::string());
}

std::string RequestInterception::HeaderText(const QJsonObject& headers) {
  std::string text;
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    text += it.key().toStdString() + ": " + it.value().toString().toStdString() + "\r\n";
  }
  return text;
}

}  // namespace gobbleroo
