#pragma once

#include <QByteArray>
#include <functional>

namespace gobbleroo {

// A connection to the browser that carries whole protocol messages both ways. onMessage gets each
// message as it arrives (possibly nested, when a handler lets events run); onClosed is called once
// when the connection ends, after which nothing more is sent or received.
class CdpTransport {
 public:
  virtual ~CdpTransport() = default;
  virtual void Send(const QByteArray& message) = 0;
  virtual bool IsOpen() const = 0;

  std::function<void(const QByteArray&)> onMessage;
  std::function<void()> onClosed;
};

}  // namespace gobbleroo
