#include "RequestInterception.h"

#include <QJsonArray>
#include <utility>

namespace gobbleroo {

namespace {

QString Key(const QString& sessionId, const QString& requestId) {
  return sessionId + QLatin1Char('/') + requestId;
}

QJsonArray Patterns(bool everyRequest) {
  // Documents are navigations; the rest meet the request veto.
  if (everyRequest) return {QJsonObject{{"urlPattern", "*"}, {"requestStage", "Request"}}};
  return {
      QJsonObject{{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Request"}}};
}

}  // namespace

void RequestInterception::Enable(const QString& sessionId, CdpSession::Reply done) {
  if (sessionId.isEmpty()) everyRequest_ = true;
  session_.Command("Fetch.enable", {{"patterns", Patterns(true)}}, sessionId, std::move(done));
}

void RequestInterception::HoldOnBrowser(bool everyRequest, std::function<void()> then) {
  if (then) afterChanges_.push_back(std::move(then));
  if (everyRequest != everyRequest_) {
    everyRequest_ = everyRequest;
    ++changing_;
    const std::weak_ptr<int> weak = connection_;
    const int connection = *connection_;
    session_.Command("Fetch.enable", {{"patterns", Patterns(everyRequest)}}, {},
                     [this, weak, connection](const CdpMessage&) {
                       const std::shared_ptr<int> alive = weak.lock();
                       if (alive && *alive == connection && --changing_ == 0) RunAfterChanges();
                     });
  }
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
