#include "PipeTransport.h"

#include <fcntl.h>
#include <unistd.h>
#include <QPointer>
#include <cerrno>

#include "CdpMessage.h"
#include "browser/BrowserLocation.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

void MakeNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

PipeTransport::PipeTransport(int readFd, int writeFd, ErrorReporter& reporter)
    : readFd_(readFd), writeFd_(writeFd), reporter_(reporter) {
  MakeNonBlocking(readFd_);
  MakeNonBlocking(writeFd_);
  reader_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
  writer_ = std::make_unique<QSocketNotifier>(writeFd_, QSocketNotifier::Write);
  writer_->setEnabled(false);
  QObject::connect(reader_.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
  QObject::connect(writer_.get(), &QSocketNotifier::activated, this, [this] { OnWritable(); });
}

PipeTransport::~PipeTransport() {
  onClosed = nullptr;
  Close();
}

void PipeTransport::Close() {
  if (readFd_ < 0) return;
  reader_->setEnabled(false);
  writer_->setEnabled(false);
  ::close(readFd_);
  ::close(writeFd_);
  readFd_ = writeFd_ = -1;
  out_.clear();
  if (onClosed) onClosed();
}

void PipeTransport::Send(const QByteArray& message) {
  if (readFd_ < 0) return;
  out_.append(message);
  out_.append('\0');
  if (!writer_->isEnabled()) OnWritable();
}

void PipeTransport::OnWritable() {
  while (!out_.isEmpty() && writeFd_ >= 0) {
    const ssize_t n = ::write(writeFd_, out_.constData(), static_cast<size_t>(out_.size()));
    if (n > 0) {
      out_.remove(0, n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      writer_->setEnabled(true);
      return;
    } else {
      Close();  // EPIPE: the browser has gone
      return;
    }
  }
  if (writeFd_ >= 0) writer_->setEnabled(false);
}

void PipeTransport::OnReadable() {
  QPointer<PipeTransport> alive(this);
  char chunk[65536];
  for (;;) {
    if (readFd_ < 0) return;
    const ssize_t n = ::read(readFd_, chunk, sizeof chunk);
    if (n > 0) {
      const qsizetype from = in_.size();
      in_.append(chunk, n);
      Split(from);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      Deliver();
      if (alive) Close();
      return;
    }
  }
  Deliver();
}

// Cuts the complete messages out of the buffer; only the bytes added since the last call are
// searched for the end mark.
void PipeTransport::Split(qsizetype from) {
  qsizetype start = 0;
  for (qsizetype end = in_.indexOf('\0', from); end >= 0; end = in_.indexOf('\0', end + 1)) {
    if (!discarding_) ready_.append(in_.mid(start, end - start));
    discarding_ = false;
    start = end + 1;
  }
  in_.remove(0, start);
  if (!discarding_ && in_.size() > CdpMessage::kMaxBytes) {
    Trap(reporter_, loc::kCdpMessage, [&] {
      throw Failure(Failure::kTypeMismatch, "Malformed browser message: too large (over " +
                                                std::to_string(CdpMessage::kMaxBytes) + " bytes)");
    });
    discarding_ = true;
  }
  if (discarding_) in_.clear();
}

// Hands the messages on one at a time. A handler that lets events run re-enters here and takes
// the next ones, so the order is kept.
void PipeTransport::Deliver() {
  QPointer<PipeTransport> alive(this);
  while (alive && !ready_.isEmpty()) {
    const QByteArray message = ready_.takeFirst();
    if (onMessage) onMessage(message);
  }
}

}  // namespace gobbleroo
