#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "CdpTransport.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// The browser's debugging pipe: messages ended by a NUL byte, read from one descriptor and written
// to another. Reads and writes never block; writes wait in a queue while the pipe is full.
class PipeTransport : public QObject, public CdpTransport {
 public:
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
  void Split(qsizetype from);
  void Deliver();

  int readFd_;
  int writeFd_;
  ErrorReporter& reporter_;
  std::unique_ptr<QSocketNotifier> reader_;
  std::unique_ptr<QSocketNotifier> writer_;
  QByteArray in_;
  bool discarding_ = false;
  QList<QByteArray> ready_;
  QByteArray out_;
};

}  // namespace gobbleroo
