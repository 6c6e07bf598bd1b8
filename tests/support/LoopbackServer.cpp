#include "LoopbackServer.h"

#include <QCryptographicHash>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

namespace gobbleroo::test {

namespace {

// For localhost and *.localhost, valid until 2126; test browsers trust its key (BrowserFlags), the
// test's Firefox its fingerprint (ProgramFixture).
constexpr char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBoTCCAUigAwIBAgIUdJdMb7Li0G0ozDpFI6M+ScmbtsAwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI3MDEwNDE2NTQyMVoYDzIxMjYxMjEx
MTY1NDIxWjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQgz2S3YVYh+24oj5KSQWz1DdjYVwyf+kuZ203zs17DUBUJE3OsspAQ
JOcnx6W6CrGCFAU0V9Pgd8XaLKLGaPE0o3YwdDAdBgNVHQ4EFgQU9COgg2V5Ma8r
kP3qll/ivbgNpcIwHwYDVR0jBBgwFoAU9COgg2V5Ma8rkP3qll/ivbgNpcIwDwYD
VR0TAQH/BAUwAwEB/zAhBgNVHREEGjAYgglsb2NhbGhvc3SCCyoubG9jYWxob3N0
MAoGCCqGSM49BAMCA0cAMEQCIE97UdAxQGXimmECDz/8G9lN51/kEE2rjaimvxyf
scaaAiAuxRVvI2mTncLiMoMBBHMKhP4bRGFv6lInrzi+STSpoA==
-----END CERTIFICATE-----
)";
constexpr char kKey[] = R"(-----BEGIN EC PRIVATE KEY-----
MHcCAQEEIDNsz/Xv0UPKkfR50Jy2pSHOe0iUPXmpOD3Tr4bWcpV+oAoGCCqGSM49
AwEHoUQDQgAEIM9kt2FWIftuKI+SkkFs9Q3Y2FcMn/pLmdtN87New1AVCRNzrLKQ
ECTnJ8elugqxghQFNFfT4HfF2iyixmjxNA==
-----END EC PRIVATE KEY-----
)";

}  // namespace

LoopbackServer::LoopbackServer(Pages pages) : pages_(std::move(pages)) {
  server_.listen(QHostAddress::LocalHost, 0);
  Accept(server_);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(QSslCertificate(QByteArray(kCertificate)));
  tls.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec));
  // A server that asks for a client certificate gets no reports: the browser sends them with none.
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  secure_.setSslConfiguration(tls);
  secure_.listen(QHostAddress::LocalHost, 0);
  Accept(secure_);
}

void LoopbackServer::Accept(QTcpServer& server) {
  QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [this, &server] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
      // What came with the handshake.
      if (socket->bytesAvailable() > 0) Serve(socket);
    }
  });
}

QByteArray LoopbackServer::CertificateSha256() {
  return QSslCertificate(QByteArray(kCertificate))
      .digest(QCryptographicHash::Sha256)
      .toHex(':')
      .toUpper();
}

QString LoopbackServer::SecureUrl(const QString& host, const QString& path) const {
  return QStringLiteral("https://%1:%2%3").arg(host).arg(SecurePort()).arg(path);
}

QString LoopbackServer::Url(const QString& host, const QString& path) const {
  // The path goes in last, so an escape in it such as %20 is not taken for a place marker.
  return QStringLiteral("http://%1:%2%3").arg(host).arg(Port()).arg(path);
}

int LoopbackServer::CountFrom(const QString& host) const {
  const QString prefix = QStringLiteral("http://%1:%2/").arg(host).arg(Port());
  int n = 0;
  for (const QString& r : requests_) n += r.startsWith(prefix) ? 1 : 0;
  return n;
}

void LoopbackServer::Serve(QTcpSocket* socket) {
  QByteArray request = socket->property("request").toByteArray() + socket->readAll();
  socket->setProperty("request", request);
  const qsizetype end = request.indexOf("\r\n\r\n");
  if (end < 0) return;
  const QList<QByteArray> lines = request.left(end).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  QString host;
  QString referer;
  qsizetype length = 0;
  for (const QByteArray& line : lines) {
    const QByteArray lower = line.toLower();
    if (lower.startsWith("host:")) host = QString::fromLatin1(line.mid(5).trimmed());
    if (lower.startsWith("referer:")) referer = QString::fromLatin1(line.mid(8).trimmed());
    if (lower.startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
  }
  if (request.size() < end + 4 + length) return;
  const QString path = QString::fromLatin1(first.value(1));
  const bool secure = qobject_cast<QSslSocket*>(socket) != nullptr;
  requests_.append((secure ? QStringLiteral("https://") : QStringLiteral("http://")) + host + path);
  referers_.insert(requests_.last(), referer);
  const QString name = host.section(QLatin1Char(':'), 0, 0);
  const Response response = pages_ ? pages_(name, path) : Response{404, "no pages", {}};
  if (response.status == 0) return;
  QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
  if (!response.location.isEmpty()) reply += "Location: " + response.location + "\r\n";
  reply += "Content-Type: " + response.type + "\r\nCache-Control: no-store\r\n" + response.headers;
  reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  reply += "Connection: close\r\n\r\n" + response.body;
  socket->write(reply);
  socket->disconnectFromHost();
}

}  // namespace gobbleroo::test
