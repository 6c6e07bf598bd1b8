/*
 * Answers the browser's requests from a callback and remembers each address asked for. Every
 * connection collects its bytes until the request is complete, and Serve then records the address,
 * asks the callback and closes the connection after one reply. It all runs on Qt signals, so
 * nothing is served unless the event loop runs.
 */
#include "LoopbackServer.h"

#include <QTcpSocket>

namespace gobbleroo::test {

LoopbackServer::LoopbackServer(Pages pages) : pages_(std::move(pages)) {
  // Port 0 lets the system choose a free port, so tests read it back through Port().
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
    }
  });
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
  // A request may arrive in pieces, so the bytes so far stay on the socket and are parsed afresh
  // at each arrival.
  QByteArray request = socket->property("request").toByteArray() + socket->readAll();
  socket->setProperty("request", request);
  const qsizetype end = request.indexOf("\r\n\r\n");
  if (end < 0) return;
  const QList<QByteArray> lines = request.left(end).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  QString host;
  qsizetype length = 0;
  for (const QByteArray& line : lines) {
    const QByteArray lower = line.toLower();
    if (lower.startsWith("host:")) host = QString::fromLatin1(line.mid(5).trimmed());
    if (lower.startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
  }
  if (request.size() < end + 4 + length) return;
  const QString path = QString::fromLatin1(first.value(1));
  requests_.append(QStringLiteral("http://") + host + path);
  // The log keeps the port and the callback does not: "ads.localhost:5000" is recorded whole but
  // looked up as "ads.localhost".
  const QString name = host.section(QLatin1Char(':'), 0, 0);
  const Response response = pages_ ? pages_(name, path) : Response{404, "no pages", {}};
  // The request is already recorded by now, so a test can wait for a page that never answers.
  if (response.status == 0) return;
  QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
  if (!response.location.isEmpty()) reply += "Location: " + response.location + "\r\n";
  reply += "Content-Type: " + response.type + "\r\nCache-Control: no-store\r\n";
  reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  reply += "Connection: close\r\n\r\n" + response.body;
  socket->write(reply);
  socket->disconnectFromHost();
}

}  // namespace gobbleroo::test
