/*
 * Fetches pages over real loopback sockets and checks which outcomes count as an answer and which
 * throw Failure. TinyServer lives on the test's own thread and replies from Qt signals, so OpenURL
 * has to keep that thread's events running while it waits. The server also keeps the raw request
 * text, which the tests use to check the request line and to count how many requests arrived.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/Failure.h"
#include "platform/QtHttpFetcher.h"

namespace gobbleroo {
namespace {

// A loopback server that answers each request with a fixed response, or never answers.
class TinyServer {
 public:
  // Port 0 lets the system pick a free port, which Url() reads back, so several servers can run
  // side by side in one test.
  explicit TinyServer(QByteArray response) : response_(std::move(response)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      QTcpSocket* socket = server_.nextPendingConnection();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // A request may arrive in pieces, so the bytes are gathered until the blank line that ends
        // the headers. The text is never cleared, which lets the redirect test count requests over
        // several connections.
        request_ += socket->readAll();
        if (!request_.contains("\r\n\r\n") || response_.isEmpty()) return;
        socket->write(response_);
        socket->disconnectFromHost();
      });
    });
  }
  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
  }
  const QByteArray& Request() const { return request_; }

 private:
  QTcpServer server_;
  QByteArray response_;
  QByteArray request_;
};

QByteArray Response(const char* status, const QByteArray& body) {
  return QByteArray("HTTP/1.1 ") + status +
         "\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

TEST(QtHttpFetcherTest, ReturnsTheWholeBody) {
  TinyServer server(Response("200 OK", "1.1.2"));
  QtHttpFetcher fetcher;
  EXPECT_EQ(fetcher.OpenURL(server.Url("/products/gobbleroo/version.asp?a=1%202")), "1.1.2");
  EXPECT_TRUE(server.Request().startsWith("GET /products/gobbleroo/version.asp?a=1%202 HTTP/1.1"))
      << server.Request().toStdString();
}

TEST(QtHttpFetcherTest, AnErrorPageIsStillAnAnswer) {
  TinyServer server(Response("404 Not Found", "no such page"));
  QtHttpFetcher fetcher;
  EXPECT_EQ(fetcher.OpenURL(server.Url("/missing")), "no such page");
}

TEST(QtHttpFetcherTest, NoAnswerTooLargeOrMalformedIsAFailure) {
  // Waits at most 300 ms and takes at most 1024 bytes, so the silent server costs little and a
  // 4096-byte body is over the cap.
  QtHttpFetcher quick(300, 1024);
  TinyServer silent("");
  EXPECT_THROW(quick.OpenURL(silent.Url("/")), Failure) << "time-out";
  TinyServer huge(Response("200 OK", QByteArray(4096, 'x')));
  EXPECT_THROW(quick.OpenURL(huge.Url("/")), Failure) << "size cap";
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  const quint16 port = closed.serverPort();
  // The port was free a moment ago and nobody listens on it now, so the connection is refused.
  closed.close();
  EXPECT_THROW(quick.OpenURL("http://127.0.0.1:" + std::to_string(port) + "/"), Failure);
  // The length promised, 40 % sent, the connection closed: a part of a page is not the page.
  TinyServer cut(Response("200 OK", QByteArray(1000, 'k')).chopped(600));
  EXPECT_THROW(quick.OpenURL(cut.Url("/")), Failure) << "cut short";
  EXPECT_THROW(quick.OpenURL("not a url"), Failure);
  EXPECT_THROW(quick.OpenURL("file:///etc/passwd"), Failure);
}

// A redirect loop or a redirect out of the web costs a few requests at most and is no answer;
// a short chain is followed.
TEST(QtHttpFetcherTest, RedirectsAreFewAndStayOnTheWeb) {
  const auto redirect = [](const std::string& to) {
    return QByteArray("HTTP/1.1 302 Found\r\nLocation: ") + to.c_str() +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  };
  QtHttpFetcher fetcher;
  TinyServer end(Response("200 OK", "1.1.2"));
  TinyServer middle(redirect(end.Url("/end")));
  TinyServer start(redirect(middle.Url("/middle")));
  EXPECT_EQ(fetcher.OpenURL(start.Url("/start")), "1.1.2");

  // The relative target leads back to the same server, so each hop is added to the same request
  // text.
  TinyServer loop(redirect("/loop"));
  EXPECT_THROW(fetcher.OpenURL(loop.Url("/loop")), Failure);
  // The first request plus one for each redirect followed; the redirect after those is refused
  // without another request.
  EXPECT_EQ(loop.Request().count("GET /loop "), 1 + QtHttpFetcher::kMaxRedirects);

  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "data:text/plain,1.1.2"}) {
    TinyServer out(redirect(target));
    EXPECT_THROW(fetcher.OpenURL(out.Url("/out")), Failure) << target;
    EXPECT_EQ(out.Request().count("GET "), 1) << target;
  }
}

}  // namespace
}  // namespace gobbleroo
