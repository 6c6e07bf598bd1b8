#include "WebSocketTransport.h"

#include "MessageSkimmer.h"

namespace gobbleroo {

WebSocketTransport::WebSocketTransport() {
  // A message over the limit closes the connection, and the browser then lets every paused
  // request load: the limit sits far above any message but the largest request bodies, which are
  // skimmed off as on the pipe.
  socket_.setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
  socket_.setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
  QObject::connect(&socket_, &QWebSocket::connected, this, [this] {
    open_ = true;
    if (onOpened) onOpened();
  });
  QObject::connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
    if (!onMessage) return;
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > MessageSkimmer::kFrom) {
      MessageSkimmer skimmer;
      skimmer.Feed(bytes);
      bytes = skimmer.Take();
    }
    onMessage(bytes);
  });
  QObject::connect(&socket_, &QWebSocket::disconnected, this, [this] {
    open_ = false;
    if (closedOnce_) return;
    closedOnce_ = true;
    if (onClosed) onClosed();
  });
}

WebSocketTransport::~WebSocketTransport() {
  onClosed = nullptr;
  socket_.disconnect(this);
  socket_.abort();
}

void WebSocketTransport::Open(const QUrl& url) {
  socket_.open(url);
}

void WebSocketTransport::Send(const QByteArray& message) {
  if (open_) socket_.sendTextMessage(QString::fromUtf8(message));
}

}  // namespace gobbleroo
