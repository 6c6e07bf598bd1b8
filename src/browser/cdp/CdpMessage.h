#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace gobbleroo {

// One DevTools protocol message: a reply to one of our commands (id set) or an event (method set),
// from the browser session (sessionId empty) or from a target's session.
struct CdpMessage {
  // The largest message taken; a page's title or address can be long, but nothing we use comes
  // near this.
  static constexpr int kMaxBytes = 16 * 1024 * 1024;

  qint64 id = -1;
  QString method;
  QString sessionId;
  QJsonObject params;
  QJsonObject result;
  bool failed = false;
  QString errorMessage;

  bool IsReply() const { return id >= 0; }

  // Decodes one message (without its NUL). Malformed, truncated, oversized and unknown shapes
  // are thrown as Failure.
  static CdpMessage Decode(const QByteArray& bytes);
};

}  // namespace gobbleroo
