/*
 * Answers HTTP requests for three host names from one loopback server. Listen routes new
 * connections to Serve, which gathers the request head, takes host and path from it, and sends
 * what Body returns for them. The port is picked by the system, so PageUrl and the links inside
 * the page are right only after Listen has succeeded. Everything runs on signals, so an event loop
 * has to be running.
 */
#include "DemoSite.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace gobbleroo {

namespace {

// A request head larger than this is no browser's; the connection is dropped.
constexpr int kMaxHead = 16 * 1024;

// The host of a Host header, without its port and in lower case.
QString HostOf(const QByteArray& head) {
  // Splitting at the line feed leaves a carriage return on each line, which trimmed removes:
  // "Host: Site.localhost:8080" gives "site.localhost". The first match wins, and a head without a
  // host gives an empty string.
  for (const QByteArray& line : head.split('\n')) {
    if (line.size() > 5 && line.left(5).toLower() == "host:") {
      return QString::fromLatin1(line.mid(5).trimmed()).section(QLatin1Char(':'), 0, 0).toLower();
    }
  }
  return {};
}

}  // namespace

bool DemoSite::Listen() {
  // One signal may stand for several waiting connections, so the loop empties the queue.
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) Serve(socket);
  });
  return server_.listen(QHostAddress::LocalHost, 0);
}

QString DemoSite::PageUrl() const {
  return QStringLiteral("http://site.localhost:%1/").arg(Port());
}

// The host is looked at before the path: the ad and pop-up hosts give the same page for every
// path, such as /banner-top or /welcome. Any other host, even an empty one, gets the demo page at
// "/". An empty result means not found, and Serve turns it into a 404.
QByteArray DemoSite::Body(const QString& host, const QString& path) const {
  const QByteArray port = QByteArray::number(Port());
  if (host == QLatin1String("ads.localhost")) {
    return "<!doctype html><title>Banner</title><body style=\"margin:0;background:#e33;color:#fff;"
           "font:bold 24px sans-serif;text-align:center;line-height:60px\">BUY NOW! A BANNER AD"
           "</body>";
  }
  if (host == QLatin1String("pop.localhost")) {
    return "<!doctype html><title>You have won!</title><body style=\"background:#fd0;"
           "font:bold 28px sans-serif;text-align:center\"><p>A POP-UP: you have won a prize!</p>"
           "</body>";
  }
  if (path != QLatin1String("/")) return {};
  const QByteArray ads = "http://ads.localhost:" + port;
  const QByteArray pop = "http://pop.localhost:" + port;
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Gobbleroo demo</title>"
         "<style>body{font:15px sans-serif;background:#fffbe6;color:#333;margin:2em auto;"
         "max-width:40em}h1{color:#063}iframe{display:block;border:2px dashed #c90;width:468px;"
         "height:60px;margin:1em 0}</style></head><body>"
         "<h1>Gobbleroo demo</h1>"
         "<p>This page asks for two banner ads from <b>ads.localhost</b> and opens a pop-up from "
         "<b>pop.localhost</b> while it loads. The demo's blocked list holds "
         "<code>http://*.ads.localhost/</code>, so Gobbleroo refuses the banners (their frames "
         "stay empty), and it eats the pop-up. The counters of its window count both.</p>"
         "<iframe src=\"" +
         ads + "/banner-top\"></iframe><iframe src=\"" + ads +
         "/banner-bottom\"></iframe>"
         "<p><button onclick=\"window.open('" +
         pop +
         "/button')\">Open a pop-up</button> Hold the Control key while you click to let it "
         "through.</p>"
         "<script>window.open('" +
         pop + "/welcome');</script></body></html>";
}

void DemoSite::Serve(QTcpSocket* socket) {
  // Without this a closed socket would stay in memory as the server's child until the server
  // itself goes.
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // A client that never finishes its request is dropped.
  QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
  // A head may arrive in several pieces, so the buffer is shared with the handler and outlives
  // this call; it goes when the socket and its connection do.
  auto head = std::make_shared<QByteArray>();
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
    head->append(socket->readAll());
    if (head->size() > kMaxHead) {
      socket->abort();
      return;
    }
    // The blank line ends the head; until it is there, the next readyRead carries on.
    if (!head->contains("\r\n\r\n")) return;
    const QList<QByteArray> words = head->left(head->indexOf("\r\n")).split(' ');
    // "GET /banner-top?x=1 HTTP/1.1" gives "/banner-top". A request line of a single word gives an
    // empty path.
    const QString path = words.size() >= 2
                             ? QString::fromLatin1(words[1]).section(QLatin1Char('?'), 0, 0)
                             : QString();
    const QString host = HostOf(head->left(head->indexOf("\r\n\r\n")));
    const QByteArray body = Body(host, path);
    const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
    socket->write("HTTP/1.1 " + status +
                  "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                  "Content-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // Closes only after the queued answer has been written out, whereas abort would discard it.
    socket->disconnectFromHost();
    // The host is checked again because Body serves the page under other names too. The callback
    // runs when the answer is queued, perhaps before the browser has it, and a reload runs it
    // again.
    if (host == QLatin1String("site.localhost") && path == QLatin1String("/") && onPageServed) {
      onPageServed();
    }
  });
}

}  // namespace gobbleroo
