#include "HandOver.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace gobbleroo {

namespace {

const char kOpen[] = "open ";
const char kTaken[] = "ok\n";

// The socket's file mode keeps other users out of our server, but not from putting a server of
// their own at our name first: both ends check that the other is this same user.
bool PeerIsThisUser(qintptr descriptor) {
  struct ucred peer;
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

}  // namespace

QString HandOver::ServerName(const std::string& dataRoot) {
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(dataRoot), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  QString folder = QString::fromLocal8Bit(std::getenv("XDG_RUNTIME_DIR"));
  QString name = QStringLiteral("gobbleroo-") + QString::fromLatin1(hash);
  if (folder.isEmpty()) {
    folder = QDir::tempPath();
    name = QStringLiteral("gobbleroo-%1-").arg(::getuid()) + QString::fromLatin1(hash);
  }
  return folder + QLatin1Char('/') + name;
}

bool HandOver::Send(const QString& serverName, const QString& address, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (!PeerIsThisUser(socket.socketDescriptor())) return false;
  socket.write(QByteArray(kOpen) + address.toUtf8() + '\n');
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  }
  return socket.readLine() == kTaken;
}

int HandOver::Request(const QString& serverName, const QString& address) {
  if (Send(serverName, address)) return 0;
  if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {})) {
    std::fprintf(stderr, "Gobbleroo: cannot start the program %s\n",
                 QCoreApplication::applicationFilePath().toLocal8Bit().constData());
    return 1;
  }
  // It takes requests as soon as it listens, before its lists are loaded.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < kStartTimeoutMs) {
    if (Send(serverName, address, 1000)) return 0;
    QThread::msleep(100);
  }
  std::fprintf(stderr, "Gobbleroo: the program did not start in time\n");
  return 1;
}

HandOver::HandOver(QString serverName, std::function<void(const QString&)> onRequest)
    : serverName_(std::move(serverName)), onRequest_(std::move(onRequest)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { Serve(); });
}

bool HandOver::Listen() {
  if (server_.listen(serverName_)) return true;
  // A socket file without a program behind it is left from one that died: take its place.
  QLocalSocket probe;
  probe.connectToServer(serverName_);
  if (probe.waitForConnected(1000) && PeerIsThisUser(probe.socketDescriptor())) return false;
  QLocalServer::removeServer(serverName_);
  return server_.listen(serverName_);
}

void HandOver::Serve() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (!PeerIsThisUser(socket->socketDescriptor())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A client that says nothing useful is dropped after a while.
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(kMaxRequestBytes).chopped(1);
      if (!line.startsWith(kOpen)) {
        socket->abort();
        return;
      }
      socket->write(kTaken);
      socket->flush();
      socket->disconnectFromServer();
      const QString address = QString::fromUtf8(line.mid(static_cast<qsizetype>(sizeof kOpen) - 1));
      if (onRequest_) onRequest_(address);
    });
  }
}

}  // namespace gobbleroo
