/*
 * Turns the raw bytes of one browser message into a CdpMessage. A message with an id is a reply
 * and carries a result or an error; one without must name a method and is an event. Unusable input
 * leaves as a Failure thrown through Malformed, so the caller gets no half-filled message.
 */
#include "CdpMessage.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include "core/Failure.h"

namespace gobbleroo {

namespace {

[[noreturn]] void Malformed(const std::string& why) {
  throw Failure(Failure::kTypeMismatch, "Malformed browser message: " + why);
}

// Only a missing key gives the empty object; a key that is present but null or an array is
// rejected.
QJsonObject ObjectOrEmpty(const QJsonObject& message, const char* key) {
  const QJsonValue value = message.value(QLatin1String(key));
  if (value.isUndefined()) return {};
  if (!value.isObject()) Malformed(std::string(key) + " is not an object");
  return value.toObject();
}

}  // namespace

CdpMessage CdpMessage::Decode(const QByteArray& bytes) {
  if (bytes.size() > kMaxBytes) Malformed("too large (" + std::to_string(bytes.size()) + " bytes)");
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) Malformed(error.errorString().toStdString());
  if (!document.isObject()) Malformed("not an object");
  const QJsonObject object = document.object();

  CdpMessage message;
  const QJsonValue session = object.value(QLatin1String("sessionId"));
  if (!session.isUndefined()) {
    if (!session.isString()) Malformed("sessionId is not text");
    message.sessionId = session.toString();
  }
  const QJsonValue id = object.value(QLatin1String("id"));
  const QJsonValue method = object.value(QLatin1String("method"));
  if (!id.isUndefined()) {
    const double number = id.toDouble(-1);
    // Doubles hold whole numbers exactly up to this bound (2^53 - 1). The range is tested before
    // the cast, which is undefined for values qint64 cannot hold; 7.5 casts to 7, differs and is
    // rejected.
    if (!id.isDouble() || number < 0 || number > 9007199254740991.0 ||
        number != static_cast<double>(static_cast<qint64>(number))) {
      Malformed("id is not a whole number");
    }
    message.id = static_cast<qint64>(number);
    const QJsonObject errorObject = ObjectOrEmpty(object, "error");
    // The key's presence decides, so an empty error object still marks the reply as failed.
    if (object.contains(QLatin1String("error"))) {
      message.failed = true;
      message.errorMessage = errorObject.value(QLatin1String("message")).toString();
    } else {
      message.result = ObjectOrEmpty(object, "result");
    }
    return message;
  }
  if (!method.isString() || method.toString().isEmpty()) Malformed("neither a reply nor an event");
  message.method = method.toString();
  message.params = ObjectOrEmpty(object, "params");
  return message;
}

}  // namespace gobbleroo
