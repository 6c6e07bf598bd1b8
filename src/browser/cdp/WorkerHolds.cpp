/*
 * Talks with the extension's worker by evaluating script calls in it and by reading what it sends
 * through a binding. Answers for held pages go out at once, or wait in answers_ until Flush when
 * the worker is not ready. In the other direction, BindingCalled unpacks the payload and TellHeld
 * passes it on to the held_ handler, with told_ filtering repeated ids.
 */
#include "WorkerHolds.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace gobbleroo {

namespace {

// address as a script's string literal.
QString Quoted(const QString& address) {
  // QJsonDocument takes an array or object, so the string travels in an array whose brackets are
  // cut off: x"y becomes ["x\"y"] and then "x\"y", quotes and escapes included.
  return QString::fromUtf8(QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact))
      .mid(1)
      .chopped(1);
}

}  // namespace

void WorkerHolds::Answer(const QString& address, bool load, bool ready,
                         std::function<void()> taken) {
  if (!ready) {
    answers_.push_back({address, load, std::move(taken)});
    return;
  }
  // Both texts go in through one arg call, so a %2F in the address is not taken for the second
  // place.
  const QString call =
      QStringLiteral("self.gobbleroo ? gobbleroo.answer(%1, '%2') : 'not ready'")
          .arg(Quoted(address), load ? QStringLiteral("load") : QStringLiteral("refuse"));
  evaluate_(call, [this, taken = std::move(taken)](const CdpMessage& reply, bool) {
    const QJsonObject result = reply.result.value(QLatin1String("result")).toObject();
    if (reply.failed || result.value(QLatin1String("value")).toString() != "ok") {
      report_(QStringLiteral("a held page was not answered: ") +
              (reply.failed ? reply.errorMessage
                            : result.value(QLatin1String("description")).toString()));
    } else if (taken) {
      taken();
    }
  });
}

void WorkerHolds::Flush() {
  // These go with ready set to true, so Answer sends them in the order they came and does not
  // queue them again.
  for (Waiting& a : std::exchange(answers_, {})) {
    Answer(a.address, a.load, true, std::move(a.taken));
  }
}

void WorkerHolds::AllowOnce(const QString& address, std::function<void(bool)> done) {
  const QString call = QStringLiteral("self.gobbleroo ? gobbleroo.allowOnce(%1, %2) : 'not ready'")
                           .arg(Quoted(address))
                           .arg(kRefusalToldMs);
  // The reply 'not ready' is neither a failure nor an exception: done gets false and nothing is
  // reported.
  evaluate_(call, [this, done = std::move(done)](const CdpMessage& reply, bool current) {
    const QJsonObject result = reply.result.value(QLatin1String("result")).toObject();
    const QString value = result.value(QLatin1String("value")).toString();
    const bool allowed = current && !reply.failed &&
                         (value == QLatin1String("ok") || value == QLatin1String("counted"));
    // Counted already: taken back here. Its access is counted where the page is let through.
    if (allowed && value == QLatin1String("counted") && screening_ != nullptr) {
      screening_->RefusedByBrowser(-1, 0);
    }
    if (reply.failed || reply.result.contains(QLatin1String("exceptionDetails"))) {
      report_(QStringLiteral("a page the user's Control-click asked for was not let through: ") +
              (reply.failed ? reply.errorMessage
                            : result.value(QLatin1String("description")).toString()));
    }
    done(allowed);
  });
}

bool WorkerHolds::BindingCalled(const QJsonObject& params) {
  if (params.value(QLatin1String("name")).toString() != QLatin1String(kHeldBinding)) return false;
  // A payload that is no JSON object becomes an empty one, which TellHeld drops for its empty
  // address.
  TellHeld(
      QJsonDocument::fromJson(params.value(QLatin1String("payload")).toString().toUtf8()).object());
  return true;
}

void WorkerHolds::TellHeld(const QJsonObject& held) {
  const QString address = held.value(QLatin1String("address")).toString();
  const QString id = held.value(QLatin1String("id")).toString();
  if (address.isEmpty() || !held_ || told_.contains(id)) return;
  // This bounds the set; after it is emptied, an id from before would be told again if it came
  // again.
  if (told_.size() >= 256) told_.clear();
  told_.insert(id);
  held_({address, held.value(QLatin1String("post")).toBool(),
         held.value(QLatin1String("top")).toBool(), held.value(QLatin1String("page")).toString()});
}

}  // namespace gobbleroo
