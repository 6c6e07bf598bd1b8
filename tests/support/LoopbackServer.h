#pragma once

#include <QByteArray>
#include <QHash>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>

namespace gobbleroo::test {

// A web server on 127.0.0.1 for pages on any *.localhost name, on one port for http and another
// for https (a certificate for *.localhost that test browsers trust); it writes down every request
// as the address asked for ("http://host:port/path", "https://..."), once its whole body has
// arrived.
class LoopbackServer {
 public:
  struct Response {
    // 0: the server takes the request and never answers.
    int status = 200;
    QByteArray body;
    QByteArray location;  // for a redirect
    QByteArray type = "text/html; charset=utf-8";
    QByteArray headers{};  // more header lines, each ended by CR LF
  };
  // host is the name without the port.
  using Pages = std::function<Response(const QString& host, const QString& path)>;

  explicit LoopbackServer(Pages pages);
  quint16 Port() const { return server_.serverPort(); }
  // "http://host:port" + path.
  QString Url(const QString& host, const QString& path = QStringLiteral("/")) const;
  QString Key(const QString& host) const { return Url(host); }
  quint16 SecurePort() const { return secure_.serverPort(); }
  // "https://host:port" + path.
  QString SecureUrl(const QString& host, const QString& path = QStringLiteral("/")) const;
  // The https certificate's SHA-256 fingerprint, "AB:CD:...".
  static QByteArray CertificateSha256();

  const QStringList& Requests() const { return requests_; }
  bool WasAsked(const QString& url) const { return requests_.contains(url); }
  int CountFrom(const QString& host) const;
  // The Referer header of the last request for url ("" when it had none).
  QString RefererOf(const QString& url) const { return referers_.value(url); }

 private:
  void Accept(QTcpServer& server);
  void Serve(class QTcpSocket* socket);

  Pages pages_;
  QTcpServer server_;
  QSslServer secure_;
  QStringList requests_;
  QHash<QString, QString> referers_;
};

}  // namespace gobbleroo::test
