#include "WebSocketTransport.h"

#include "CdpMessage.h"

namespace gobbleroo {

WebSocketTransport::WebSocketTransport() {
  socket_.setMaxAllowedIncomingMessageSize(CdpMessage::kMaxBytes);
  QObject::connect(&socket_, &QWebSocket::connected, this, [this] {
    open_ = true;
    if (onOpened) onOpened();
  });
  QObject::connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
    if (onMessage) onMessage(text.toUtf8());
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
