#pragma once

#include <QObject>
#include <QUrl>
#include <QWebSocket>

#include "CdpTransport.h"

namespace gobbleroo {

// The DevTools WebSocket of a browser started elsewhere (loopback only).
class WebSocketTransport : public QObject, public CdpTransport {
 public:
  static constexpr qint64 kMaxMessageBytes = 256 * 1024 * 1024;

  WebSocketTransport();
  ~WebSocketTransport() override;

  void Open(const QUrl& url);
  void Send(const QByteArray& message) override;
  bool IsOpen() const override { return open_; }
  std::function<void()> onOpened;

 private:
  QWebSocket socket_;
  bool open_ = false;
  bool closedOnce_ = false;
};

}  // namespace gobbleroo
