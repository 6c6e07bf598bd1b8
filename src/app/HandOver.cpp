#include "HandOver.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/DataRootLock.h"
#include "core/Failure.h"
#include "core/HandOverRequest.h"

namespace gobbleroo {

namespace {

const char kOpen[] = "open ";
const char kShow[] = "show\n";
const char kTaken[] = "ok\n";
const char kImport[] = "import-blocked ";
const char kImported[] = "imported ";

}  // namespace

// The socket's file mode keeps other users out of our server, but not from putting a server of
// their own at our name first: both ends check that the other is this same user.
bool HandOver::PeerIsThisUser(qintptr descriptor) {
  struct ucred peer;
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

QString HandOver::ServerName(const std::string& dataRoot, std::string* problem) {
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(dataRoot), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  const QString name = QStringLiteral("gobbleroo-") + QString::fromLatin1(hash);
  const QString runtime = QString::fromLocal8Bit(std::getenv("XDG_RUNTIME_DIR"));
  if (!runtime.isEmpty()) return runtime + QLatin1Char('/') + name;
  // Without a runtime folder: a folder of this user's alone in the temporary folder. In the shared
  // folder itself another user could take the name first; so could they the folder, which is
  // therefore used only when it is a real folder, this user's, closed to everybody else.
  const QString folder = QDir::tempPath() + QStringLiteral("/gobbleroo-%1").arg(::getuid());
  const QByteArray path = QFile::encodeName(folder);
  ::mkdir(path.constData(), 0700);
  struct stat st;
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    if (problem != nullptr) {
      *problem = "the folder " + folder.toStdString() +
                 " is not a folder of this user's alone; remove it, or set XDG_RUNTIME_DIR";
    }
    return {};
  }
  return folder + QLatin1Char('/') + name;
}

bool HandOver::Listening(const QString& serverName) {
  QLocalSocket probe;
  probe.connectToServer(serverName);
  return probe.waitForConnected(1000) && PeerIsThisUser(probe.socketDescriptor());
}

bool HandOver::Send(const QString& serverName, const QString& address, int timeoutMs) {
  return Ask(serverName, QByteArray(kOpen) + address.toUtf8() + '\n', timeoutMs);
}

bool HandOver::Show(const QString& serverName, int timeoutMs) {
  return Ask(serverName, kShow, timeoutMs);
}

bool HandOver::Running(const QString& serverName, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  return socket.waitForConnected(timeoutMs) && PeerIsThisUser(socket.socketDescriptor());
}

bool HandOver::Ask(const QString& serverName, const QByteArray& request, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (!PeerIsThisUser(socket.socketDescriptor())) return false;
  socket.write(request);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  }
  return socket.readLine() == kTaken;
}

HandOver::Delivery HandOver::SendImport(const QString& serverName,
                                        const std::vector<std::string>& keys,
                                        UrlListStore::BatchCounts& counts, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(3000)) return Delivery::kNoProgram;
  if (!PeerIsThisUser(socket.socketDescriptor())) return Delivery::kFailed;
  QByteArray request = kImport + QByteArray::number(static_cast<qulonglong>(keys.size())) + '\n';
  for (const std::string& key : keys) {
    request.append(key.data(), static_cast<qsizetype>(key.size()));
    request.append('\n');
  }
  socket.write(request);
  QElapsedTimer waited;
  waited.start();
  const auto left = [&] { return std::max<qint64>(1, timeoutMs - waited.elapsed()); };
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(static_cast<int>(left()))) return Delivery::kFailed;
  }
  // The program answers once the keys are on its list, after its lists are loaded.
  while (!socket.canReadLine()) {
    if (waited.elapsed() >= timeoutMs || !socket.waitForReadyRead(static_cast<int>(left()))) {
      return Delivery::kFailed;
    }
  }
  const QList<QByteArray> words = socket.readLine().trimmed().split(' ');
  if (words.size() != 5 || words[0] + ' ' != kImported) return Delivery::kFailed;
  bool ok[4] = {};
  counts.added = words[1].toULongLong(&ok[0]);
  counts.alreadyListed = words[2].toULongLong(&ok[1]);
  counts.overCapacity = words[3].toULongLong(&ok[2]);
  counts.failed = words[4].toInt(&ok[3]) != 0;
  return ok[0] && ok[1] && ok[2] && ok[3] ? Delivery::kTaken : Delivery::kFailed;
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

HandOver::HandOver(QString serverName, std::string dataRoot,
                   std::function<void(const QString&)> onRequest, ImportHandler onImport)
    : serverName_(std::move(serverName)),
      dataRoot_(std::move(dataRoot)),
      onRequest_(std::move(onRequest)),
      onImport_(std::move(onImport)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { Serve(); });
}

HandOver::~HandOver() = default;

bool HandOver::Listen() {
  // The socket file cannot tell that another program is listening: a second listen replaces it
  // without a word. The data root's lock can, and ends with its holder however it ends; a program
  // started with another XDG_RUNTIME_DIR holds it too. An import holds it for a while: wait.
  auto lock = std::make_unique<DataRootLock>(dataRoot_);
  QElapsedTimer waited;
  waited.start();
  try {
    while (!lock->TryTake("program")) {
      if (lock->Holder() == "program" || Listening(serverName_) ||
          waited.elapsed() >= kImportTimeoutMs) {
        return false;
      }
      QThread::msleep(100);
    }
    lock_ = std::move(lock);
  } catch (const Failure&) {
    // A data root that cannot be made is reported by the start-up; nothing to lock then.
  }
  if (server_.listen(serverName_)) return true;
  // A socket file without a program behind it is left from one that died: take its place.
  if (Listening(serverName_)) return false;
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
    // A client that says nothing useful for a while is dropped.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    idle->start(5000);
    auto request = std::make_shared<HandOverRequest>(static_cast<bool>(onImport_));
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [=] {
      idle->start(5000);
      const QByteArray bytes = socket->readAll();
      switch (request->Feed(std::string_view(bytes.constData(), bytes.size()))) {
        case HandOverRequest::Kind::kIncomplete:
          return;
        case HandOverRequest::Kind::kOpen:
          return Open(socket, request->Address());
        case HandOverRequest::Kind::kShow:
          return TakeShow(socket);
        case HandOverRequest::Kind::kImport:
          return Import(socket, idle, std::move(request->Keys()));
        case HandOverRequest::Kind::kRefused:
          socket->abort();
          return;
      }
    });
  }
}

void HandOver::Open(QLocalSocket* socket, const std::string& address) {
  socket->write(kTaken);
  socket->flush();
  socket->disconnectFromServer();
  if (onRequest_) onRequest_(QString::fromStdString(address));
}

void HandOver::TakeShow(QLocalSocket* socket) {
  socket->write(kTaken);
  socket->flush();
  socket->disconnectFromServer();
  if (onShow_) onShow_();
}

void HandOver::Import(QLocalSocket* socket, QTimer* idle, std::vector<std::string> keys) {
  // The answer waits for the keys to be on the list, which may wait for the lists to load.
  idle->stop();
  QObject::disconnect(socket, &QLocalSocket::readyRead, socket, nullptr);
  QPointer<QLocalSocket> client(socket);
  onImport_(std::move(keys), [client](const UrlListStore::BatchCounts& counts) {
    if (client == nullptr) return;
    client->write(kImported + QByteArray::number(static_cast<qulonglong>(counts.added)) + ' ' +
                  QByteArray::number(static_cast<qulonglong>(counts.alreadyListed)) + ' ' +
                  QByteArray::number(static_cast<qulonglong>(counts.overCapacity)) + ' ' +
                  (counts.failed ? "1" : "0") + '\n');
    client->flush();
    client->disconnectFromServer();
  });
}

}  // namespace gobbleroo
