#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CdpSession.h"
#include "CdpWindow.h"
#include "PopUpPairing.h"
#include "browser/RequestScreening.h"
#include "core/ports/ErrorReporter.h"
#include "core/ports/LaterAnswer.h"

namespace gobbleroo {

// The requests the browser holds until we answer: each gets exactly one answer, on the session it
// was paused on (a worker's own requests are paused on its session). A request that is no
// navigation of a known window is refused for an eaten pop-up, or else by the request screening.
class RequestInterception {
 public:
  // A paused request's headers as the screening takes them: "Name: value" lines, each ended by
  // CR LF.
  static std::string HeaderText(const QJsonObject& headers);

  // Answers one held request when it goes out of scope, with what cancel and reason hold then,
  // unless a handler took the answer over to give it later; a refusal still goes at once.
  class AnswerOnExit {
   public:
    AnswerOnExit(RequestInterception& requests, const QString& sessionId, const QString& requestId,
                 const bool& cancel, const char* const& reason, const LaterAnswer& later)
        : requests_(requests),
          sessionId_(sessionId),
          requestId_(requestId),
          cancel_(cancel),
          reason_(reason),
          later_(later) {}
    ~AnswerOnExit() {
      if (cancel_ || !later_.Taken()) requests_.Answer(sessionId_, requestId_, cancel_, reason_);
    }
    AnswerOnExit(const AnswerOnExit&) = delete;
    AnswerOnExit& operator=(const AnswerOnExit&) = delete;

   private:
    RequestInterception& requests_;
    const QString& sessionId_;
    const QString& requestId_;
    const bool& cancel_;
    const char* const& reason_;
    const LaterAnswer& later_;
  };

  // What a session pauses.
  enum class Pausing { kNothing, kDocuments, kAllButDocuments, kEveryRequest };

  RequestInterception(CdpSession& session, const PopUpPairing& popUps, ErrorReporter& reporter)
      : session_(session), popUps_(popUps), reporter_(reporter) {}

  // Pauses every request, of every kind, on the browser or on one session.
  void Enable(const QString& sessionId = {}, CdpSession::Reply done = {});
  // What sessionId (empty: the browser session) pauses from now on. A page's session pauses only
  // what the browser session does not, or a request would be paused twice.
  void HoldOn(const QString& sessionId, Pausing hold);
  // What sessionId was last told to pause (a page's session: nothing, until told).
  Pausing HoldOf(const QString& sessionId) const;
  // then runs once the browser pauses what every session was told.
  void WhenHeld(std::function<void()> then);
  // A page's session ended: it pauses nothing more.
  void Forget(const QString& sessionId) { pageHolds_.remove(sessionId); }
  // May be null: every request that is no navigation is let through.
  void SetScreening(RequestScreening* screening) { screening_ = screening; }
  // Each request let go is handed to gate, which lets it go once the browser is ready for it; none:
  // at once. A refusal never waits.
  void SetContinueGate(std::function<void(std::function<void()>)> gate) { gate_ = std::move(gate); }

  // Takes a paused request in; false when it has no id or is held already (told twice).
  bool Hold(const QString& sessionId, const QString& requestId);
  // Answers a held request (a request not held is not answered again). reason: the error
  // a refused request fails with.
  void Answer(const QString& sessionId, const QString& requestId, bool cancel, const char* reason);
  // The answer to a held request given after its event returned (the user answered a question):
  // like Answer, and nothing once the connection it was held on ended or this object is gone.
  LaterAnswer::Give Later(const QString& sessionId, const QString& requestId, const char* reason);
  // Whether a request that is no navigation of a known window is refused. page may be null;
  // reported: a page's session told of the request (it has a network id).
  bool Refuses(const std::shared_ptr<CdpWindow>& page, const QString& url, bool reported = true);
  // Whether the browser's rules refuse a page at url (nothing is counted).
  bool RefusesPage(const QString& url) const {
    return screening_ != nullptr && screening_->RefusesPage(url.toStdString());
  }
  bool HoldsPage(const QString& url) const {
    return screening_ != nullptr && screening_->HoldsPage(url.toStdString());
  }

  int Held() const { return static_cast<int>(paused_.size()); }
  // The connection ended: the browser released what it held, and a later browser may use the
  // same request ids.
  void Clear() {
    paused_.clear();
    ++*connection_;
    browserHold_ = Pausing::kEveryRequest;
    pageHolds_.clear();
    changing_ = 0;
    afterChanges_.clear();
  }

 private:
  void RunAfterChanges();

  CdpSession& session_;
  const PopUpPairing& popUps_;
  ErrorReporter& reporter_;
  RequestScreening* screening_ = nullptr;
  std::function<void(std::function<void()>)> gate_;
  QSet<QString> paused_;                          // session "/" request id
  Pausing browserHold_ = Pausing::kEveryRequest;  // as last asked for
  QHash<QString, Pausing> pageHolds_;             // page sessions told to pause something
  int changing_ = 0;  // changes asked for that the browser has not answered yet
  std::vector<std::function<void()>> afterChanges_;  // to run once it has answered them all
  // Counts the connections; later answers hold it weakly.
  std::shared_ptr<int> connection_ = std::make_shared<int>(0);
};

}  // namespace gobbleroo
