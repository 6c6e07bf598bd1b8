#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "CdpTransport.h"
#include "MessageSkimmer.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// The browser's debugging pipe: messages ended by a NUL byte, read from one descriptor and written
// to another. Reads and writes never block; writes wait in a queue while the pipe is full. A
// message over MessageSkimmer::kFrom bytes is read without its request bodies, so that the pipe
// never holds more than about that much of one message.
class PipeTransport : public QObject, public CdpTransport {
 public:
  // Commands the browser has not read; a browser that leaves this many unread is hung.
  static constexpr qsizetype kMaxUnwritten = 64 * 1024 * 1024;

  // Takes over both descriptors.
  PipeTransport(int readFd, int writeFd, ErrorReporter& reporter);
  ~PipeTransport() override;

  void Send(const QByteArray& message) override;
  bool IsOpen() const override { return readFd_ >= 0; }
  // Ends the connection (the browser sees its command pipe close and exits).
  void Close();

 private:
  void OnReadable();
  void OnWritable();
  // Cuts the bytes read into messages.
  void Absorb(const char* data, qsizetype size);
  void Deliver();

  int readFd_;
  int writeFd_;
  ErrorReporter& reporter_;
  std::unique_ptr<QSocketNotifier> reader_;
  std::unique_ptr<QSocketNotifier> writer_;
  QByteArray in_;
  bool skimming_ = false;
  bool discarding_ = false;
  MessageSkimmer skimmer_;
  QList<QByteArray> ready_;
  QByteArray out_;
};

}  // namespace gobbleroo
