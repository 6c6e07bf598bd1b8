#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>

namespace gobbleroo {

// The demo's web site on loopback: a page on site.localhost with banner frames from
// ads.localhost, and pop-ups from pop.localhost. The browser resolves *.localhost to loopback by
// itself, so no name service is asked.
class DemoSite : public QObject {
 public:
  // Listens on 127.0.0.1 on a free port; false when it cannot.
  bool Listen();
  quint16 Port() const { return server_.serverPort(); }
  // http://site.localhost:PORT/
  QString PageUrl() const;
  // Called once the demo page itself was served.
  std::function<void()> onPageServed;

  // What a host and path are answered with (the page served for a request line).
  QByteArray Body(const QString& host, const QString& path) const;

 private:
  void Serve(QTcpSocket* socket);

  QTcpServer server_;
};

}  // namespace gobbleroo
