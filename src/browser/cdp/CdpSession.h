#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <functional>

#include "CdpMessage.h"
#include "CdpTransport.h"

namespace gobbleroo {

// The protocol session with one browser: numbered commands go out, and each reply goes back to
// the one who waits for it. Lives across connections: Open starts one, Close ends it.
class CdpSession {
 public:
  using Reply = std::function<void(const CdpMessage&)>;

  // transport is not owned; it must outlive the connection.
  void Open(CdpTransport& transport) { transport_ = &transport; }
  // Commands waiting for replies are dropped: they never get one now.
  void Close();
  bool IsOpen() const { return transport_ != nullptr; }
  // The connection commands go to now (null: none), to tell a reply of an ended one.
  const CdpTransport* Connection() const { return transport_; }

  // Sends a command to the browser, or to one of its sessions; reply (may be empty) gets its
  // answer. Nothing is sent while no connection is open.
  void Command(const char* method, const QJsonObject& params = {}, const QString& session = {},
               Reply reply = {});
  // Hands a reply to the one who waits for it; false when message is no reply (an event).
  // A reply to a command never sent is thrown as Failure; one nobody waits for is dropped.
  bool TakeReply(const CdpMessage& message);

 private:
  CdpTransport* transport_ = nullptr;
  qint64 nextId_ = 1;
  QHash<qint64, Reply> replies_;
};

}  // namespace gobbleroo
