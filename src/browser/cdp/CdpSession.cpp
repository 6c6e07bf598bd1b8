/*
 * Numbers each outgoing command and keeps its callback under that number until TakeReply hands it
 * the matching reply.
 */
#include "CdpSession.h"

#include <QJsonDocument>

#include "core/Failure.h"

namespace gobbleroo {

void CdpSession::Close() {
  transport_ = nullptr;
  // nextId_ keeps counting across connections, so an old number cannot match a newer command's
  // callback.
  replies_.clear();
}

void CdpSession::Command(const char* method, const QJsonObject& params, const QString& session,
                         Reply reply) {
  if (transport_ == nullptr) return;
  const qint64 id = nextId_++;
  QJsonObject message{{"id", id}, {"method", QLatin1String(method)}, {"params", params}};
  if (!session.isEmpty()) message.insert(QLatin1String("sessionId"), session);
  if (reply) replies_.insert(id, std::move(reply));
  transport_->Send(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

bool CdpSession::TakeReply(const CdpMessage& message) {
  if (!message.IsReply()) return false;
  const auto it = replies_.find(message.id);
  if (it == replies_.end()) {
    // With nextId_ at 4, an unmatched id 2 is dropped, but 4 throws.
    if (message.id >= nextId_) {
      throw Failure(Failure::kTypeMismatch, "Malformed browser message: reply to no command");
    }
    return true;  // a reply nobody waits for
  }
  const Reply reply = std::move(it.value());
  // Removed before the call, because the callback may send commands or close the session, changing
  // replies_.
  replies_.erase(it);
  reply(message);
  return true;
}

}  // namespace gobbleroo
