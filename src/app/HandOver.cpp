#include "HandOver.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "core/DataRootLock.h"
#include "core/Failure.h"
#include "core/HandOverRequest.h"

namespace gobbleroo {

namespace {

const char kOpen[] = "open ";
const char kOpenOnce[] = "open-once ";
const char kOpenIn[] = "open-in ";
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
  return Ask(serverName, QByteArray(kOpen) + address.toUtf8() + '\n', timeoutMs) == Answer::kTaken;
}

bool HandOver::Show(const QString& serverName, int timeoutMs) {
  return Ask(serverName, kShow, timeoutMs) == Answer::kTaken;
}

bool HandOver::Running(const QString& serverName, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  return socket.waitForConnected(timeoutMs) && PeerIsThisUser(socket.socketDescriptor());
}

HandOver::Answer HandOver::Ask(const QString& serverName, const QByteArray& request,
                               int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(timeoutMs)) return Answer::kNoProgram;
  if (!PeerIsThisUser(socket.socketDescriptor())) return Answer::kNoProgram;
  socket.write(request);
  QElapsedTimer waited;
  waited.start();
  const auto left = [&] {
    return static_cast<int>(std::max<qint64>(1, timeoutMs - waited.elapsed()));
  };
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(left())) return Answer::kNoAnswer;
  }
  while (!socket.canReadLine()) {
    if (waited.elapsed() >= timeoutMs) return Answer::kNoAnswer;
    if (!socket.waitForReadyRead(left())) {
      // Closed without a word: the program did not take this request at all.
      return socket.state() == QLocalSocket::UnconnectedState && !socket.canReadLine()
                 ? Answer::kRefused
                 : Answer::kNoAnswer;
    }
  }
  return socket.readLine() == kTaken ? Answer::kTaken : Answer::kRefused;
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

int HandOver::Request(const QString& serverName, const QString& address, const QString& browser) {
  // One id for every try: a program that was busy finds them all waiting and opens the address
  // once.
  const QByteArray id = QByteArray::number(QRandomGenerator::system()->generate64(), 36) +
                        QByteArray::number(QRandomGenerator::system()->generate64(), 36);
  const QByteArray kind =
      browser.isEmpty() ? QByteArray(kOpenOnce) : kOpenIn + browser.toUtf8() + ' ';
  const QByteArray request = kind + id + ' ' + address.toUtf8() + '\n';
  if (static_cast<std::size_t>(request.size()) - 1 > HandOverRequest::kMaxLineBytes) {
    std::fprintf(stderr,
                 "Gobbleroo: the address is %lld bytes long; the program takes addresses of up to "
                 "%lld bytes. Nothing was opened.\n",
                 static_cast<long long>(address.toUtf8().size()),
                 static_cast<long long>(HandOverRequest::kMaxLineBytes - kind.size() -
                                        HandOverRequest::kMaxIdBytes - 1));
    return 1;
  }
  // An older program takes only the plain request.
  const QByteArray plain = QByteArray(kOpen) + address.toUtf8() + '\n';
  bool older = false;
  bool started = false;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    const Answer answer = Ask(serverName, older ? plain : request, started ? 1000 : 3000);
    if (answer == Answer::kTaken) return 0;
    if (answer == Answer::kRefused && !older) {
      // The plain request would open the address in whatever browser the older program has.
      if (!browser.isEmpty()) {
        std::fprintf(stderr,
                     "Gobbleroo: the running program is older and cannot open an address in a "
                     "browser of the request's choosing. Nothing was opened.\n");
        return 1;
      }
      older = true;
      continue;
    }
    // A program that takes the connection is there, though busy: no second one is started.
    if (answer == Answer::kNoProgram && !started) {
      if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {})) {
        std::fprintf(stderr, "Gobbleroo: cannot start the program %s\n",
                     QCoreApplication::applicationFilePath().toLocal8Bit().constData());
        return 1;
      }
      // It takes requests as soon as it listens, before its lists are loaded.
      started = true;
    }
    if (waited.elapsed() >= kStartTimeoutMs) break;
    QThread::msleep(100);
  }
  std::fprintf(stderr, started ? "Gobbleroo: the program did not start in time\n"
                               : "Gobbleroo: the program is running but did not answer in time\n");
  return 1;
}

void HandOver::RaiseFileLimit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

HandOver::HandOver(QString serverName, std::string dataRoot,
                   std::function<void(const QString&)> onRequest, ImportHandler onImport)
    : serverName_(std::move(serverName)),
      dataRoot_(std::move(dataRoot)),
      onRequest_(std::move(onRequest)),
      onImport_(std::move(onImport)) {
  acceptAgain_.setSingleShot(true);
  QObject::connect(&acceptAgain_, &QTimer::timeout, this, [this] {
    if (notifier_) notifier_->setEnabled(true);
    Accept();
  });
}

HandOver::~HandOver() {
  // Before the lists they are taken off go.
  for (QLocalSocket* client : std::vector<QLocalSocket*>(clients_)) {
    client->disconnect();
    delete client;
  }
  notifier_.reset();
  if (listener_ < 0) return;
  ::close(listener_);
  const QByteArray path = QFile::encodeName(serverName_);
  struct stat st;
  if (::lstat(path.constData(), &st) == 0 && std::make_pair(st.st_dev, st.st_ino) == socketFile_) {
    ::unlink(path.constData());
  }
}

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
  if (Bind()) return true;
  // A socket file without a program behind it is left from one that died: take its place.
  if (Listening(serverName_)) return false;
  ::unlink(QFile::encodeName(serverName_).constData());
  return Bind();
}

bool HandOver::Bind() {
  const QByteArray path = QFile::encodeName(serverName_);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The socket is made in a folder of its own beside its place, closed to others, and linked
  // into place, so that nobody else can reach it at any moment, whatever the umask; the link
  // fails where a socket is already.
  QByteArray folder = path + ".XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return false;
  const QByteArray made = folder + "/s";
  if (static_cast<std::size_t>(made.size()) >= sizeof address.sun_path) {
    ::rmdir(folder.constData());
    return false;
  }
  std::memcpy(address.sun_path, made.constData(), static_cast<std::size_t>(made.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               ::chmod(made.constData(), 0700) == 0 && ::listen(fd, SOMAXCONN) == 0 &&
               ::link(made.constData(), path.constData()) == 0;
  ::unlink(made.constData());
  ::rmdir(folder.constData());
  struct stat st;
  bound = bound && ::lstat(path.constData(), &st) == 0;
  if (!bound) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  listener_ = fd;
  socketFile_ = {st.st_dev, st.st_ino};
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
  return true;
}

void HandOver::Accept() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      Serve(fd);
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    // Out of descriptors or memory: the connection waits in the queue. Let the client go that
    // waited longest, and try again in a moment; the socket stays where it is.
    DropOldestWaiting();
    notifier_->setEnabled(false);
    acceptAgain_.start(100);
    return;
  }
}

bool HandOver::DropOldestWaiting() {
  if (waiting_.empty()) return false;
  // Its disconnection takes it off both lists.
  QLocalSocket* oldest = waiting_.front();
  oldest->abort();
  if (!waiting_.empty() && waiting_.front() == oldest) waiting_.pop_front();
  clients_.erase(std::remove(clients_.begin(), clients_.end(), oldest), clients_.end());
  return true;
}

bool HandOver::FirstTime(const std::string& id) {
  constexpr qint64 kRememberedMs = 10 * 60 * 1000;
  constexpr std::size_t kRemembered = 1024;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  while (!recentIds_.empty() &&
         (recentIds_.size() >= kRemembered || now - recentIds_.front().second > kRememberedMs)) {
    recentIds_.pop_front();
  }
  for (const auto& [seen, at] : recentIds_) {
    if (seen == id) return false;
  }
  recentIds_.emplace_back(id, now);
  return true;
}

void HandOver::Serve(int descriptor) {
  if (!PeerIsThisUser(descriptor)) {
    ::close(descriptor);
    return;
  }
  if (clients_.size() >= kMaxClients && !DropOldestWaiting()) {
    // Every client held is an import waiting for its answer.
    ::close(descriptor);
    return;
  }
  auto* socket = new QLocalSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    ::close(descriptor);
    delete socket;
    return;
  }
  clients_.emplace_back(socket);
  waiting_.emplace_back(socket);
  const auto answered = [this, socket] {
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), socket), waiting_.end());
  };
  // A client gone is held no more, at once.
  QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, answered] {
    answered();
    clients_.erase(std::remove(clients_.begin(), clients_.end(), socket), clients_.end());
    socket->deleteLater();
  });
  // A client that says nothing useful for a while is dropped.
  auto* idle = new QTimer(socket);
  idle->setSingleShot(true);
  QObject::connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
  idle->start(kIdleMs);
  auto request = std::make_shared<HandOverRequest>(static_cast<bool>(onImport_));
  QObject::connect(socket, &QLocalSocket::readyRead, socket, [=] {
    idle->start(kIdleMs);
    const QByteArray bytes = socket->readAll();
    const HandOverRequest::Kind kind =
        request->Feed(std::string_view(bytes.constData(), bytes.size()));
    if (kind == HandOverRequest::Kind::kIncomplete) return;
    answered();
    switch (kind) {
      case HandOverRequest::Kind::kIncomplete:
        return;
      case HandOverRequest::Kind::kOpen:
        return Open(socket,
                    request->RequestId().empty() || FirstTime(request->RequestId())
                        ? std::optional<std::string>(request->Address())
                        : std::nullopt,
                    request->Browser());
      case HandOverRequest::Kind::kShow:
        return TakeShow(socket);
      case HandOverRequest::Kind::kImport:
        return Import(socket, idle, std::move(request->Keys()));
      case HandOverRequest::Kind::kRefused:
        socket->abort();
        return;
    }
  });
  // What came with the connection is read at once: a client that has sent its request is never
  // the one let go for the next.
  socket->waitForReadyRead(0);
}

void HandOver::Open(QLocalSocket* socket, const std::optional<std::string>& address,
                    const std::string& browser) {
  socket->write(kTaken);
  socket->flush();
  socket->disconnectFromServer();
  // A request the sender tried again, taken already: answered, not opened twice.
  if (!address) return;
  if (!browser.empty() && onOpenIn_) {
    onOpenIn_(QString::fromStdString(browser), QString::fromStdString(*address));
  } else if (onRequest_) {
    onRequest_(QString::fromStdString(*address));
  }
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
