/*
 * Carries NUL-ended messages over two non-blocking descriptors, driven by socket notifiers. Bytes
 * read go through Absorb, which cuts them into the ready_ queue, and Deliver hands that queue to
 * onMessage. Bytes to send wait in out_ until OnWritable has written them. A failure or end of
 * either pipe leads to Close, which shuts both descriptors and tells onClosed once.
 */
#include "PipeTransport.h"

#include <fcntl.h>
#include <unistd.h>
#include <QPointer>
#include <cerrno>
#include <cstring>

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
  // Off while nothing is queued: a pipe with room counts as writable all the time, and the
  // notifier would keep firing.
  writer_->setEnabled(false);
  QObject::connect(reader_.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
  QObject::connect(writer_.get(), &QSocketNotifier::activated, this, [this] { OnWritable(); });
}

PipeTransport::~PipeTransport() {
  // Cleared first, so that Close calls no handler from inside the destructor.
  onClosed = nullptr;
  Close();
}

void PipeTransport::Close() {
  if (readFd_ < 0) return;
  reader_->setEnabled(false);
  writer_->setEnabled(false);
  ::close(readFd_);
  ::close(writeFd_);
  // Set before onClosed runs, so a handler that calls Send or Close again returns at once.
  readFd_ = writeFd_ = -1;
  out_.clear();
  if (onClosed) onClosed();
}

void PipeTransport::Send(const QByteArray& message) {
  if (readFd_ < 0) return;
  if (out_.size() + message.size() > kMaxUnwritten) {
    Trap(reporter_, loc::kCdpConnection, [&] {
      throw Failure(Failure::kInternalError,
                    "The browser stopped reading what it is sent; its connection is closed");
    });
    // onClosed thus runs inside Send, and a caller may find the connection closed when Send
    // returns.
    Close();
    return;
  }
  out_.append(message);
  out_.append('\0');
  // An enabled notifier means the pipe was full: the message waits its turn behind the rest of the
  // queue.
  if (!writer_->isEnabled()) OnWritable();
}

void PipeTransport::OnWritable() {
  while (!out_.isEmpty() && writeFd_ >= 0) {
    const ssize_t n = ::write(writeFd_, out_.constData(), static_cast<size_t>(out_.size()));
    if (n > 0) {
      // A write may take only part of the queue; the remainder stays at the front for the next
      // round.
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

// Each chunk's messages are handed on before the next read, so that no more than one chunk of
// messages waits here however fast the browser writes.
void PipeTransport::OnReadable() {
  // A message handler may delete this transport, so it is checked again before any member is
  // touched.
  QPointer<PipeTransport> alive(this);
  char chunk[65536];
  for (;;) {
    if (!alive || readFd_ < 0) return;
    const ssize_t n = ::read(readFd_, chunk, sizeof chunk);
    if (n > 0) {
      Absorb(chunk, n);
      Deliver();
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      // End of the pipe or a read error: messages already complete are still handed on before the
      // connection closes.
      Deliver();
      if (alive) Close();
      return;
    }
  }
}

void PipeTransport::Absorb(const char* data, qsizetype size) {
  while (size > 0) {
    const char* end = static_cast<const char*>(std::memchr(data, '\0', static_cast<size_t>(size)));
    const qsizetype part = end != nullptr ? end - data : size;
    if (!discarding_) {
      if (skimming_) {
        skimmer_.Feed(data, part);
      } else {
        in_.append(data, part);
        // Past the limit, what was gathered so far is fed to the skimmer and in_ starts empty;
        // later pieces of this message go straight to the skimmer.
        if (in_.size() > MessageSkimmer::kFrom) {
          skimmer_.Feed(std::exchange(in_, {}));
          skimming_ = true;
        }
      }
      if (skimming_ && skimmer_.Size() > CdpMessage::kMaxBytes) {
        Trap(reporter_, loc::kCdpMessage, [&] {
          throw Failure(Failure::kTypeMismatch, "Malformed browser message: too large (over " +
                                                    std::to_string(CdpMessage::kMaxBytes) +
                                                    " bytes without its bodies)");
        });
        // Empties the skimmer for the next message; the rest of this one is dropped up to its NUL.
        skimmer_.Take();
        discarding_ = true;
      }
    }
    // No NUL in what is left: the partial message and its flags stay as they are until the next
    // chunk.
    if (end == nullptr) return;
    if (!discarding_) ready_.append(skimming_ ? skimmer_.Take() : std::exchange(in_, {}));
    skimming_ = discarding_ = false;
    data += part + 1;
    size -= part + 1;
  }
}

// Hands the messages on one at a time. A handler that lets events run re-enters here and takes
// the next ones, so the order is kept.
void PipeTransport::Deliver() {
  QPointer<PipeTransport> alive(this);
  while (alive && !ready_.isEmpty()) {
    // Taken off the queue before the call, so a nested Deliver cannot hand on the same message
    // twice.
    const QByteArray message = ready_.takeFirst();
    if (onMessage) onMessage(message);
  }
}

}  // namespace gobbleroo
