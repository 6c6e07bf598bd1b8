#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "CdpBrowser.h"
#include "ChromiumLauncher.h"
#include "PipeTransport.h"
#include "WebSocketTransport.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// The browser the program protects: started by us on its debugging pipe when a window is asked
// for, or (when a DevTools address is given) a loopback browser started elsewhere, watched and
// reconnected when it restarts. The browser ending never ends the program.
class ProtectedBrowser : public QObject {
 public:
  struct Options {
    ChromiumLauncher::Options launch;
    // ws://127.0.0.1:PORT/devtools/browser/ID; empty: we start the browser ourselves.
    QString devToolsUrl;
  };

  ProtectedBrowser(CdpBrowser& browser, Options options, ErrorReporter& reporter);
  ~ProtectedBrowser() override;

  // Opens address (or an empty window) in the protected browser, starting it when it is not
  // running. Monitoring is in place before the address starts loading.
  void Open(const QString& address);
  // Starts watching the browser given by its DevTools address, if one was given.
  void Watch();
  // Ends our browser (closing its pipe) and waits for it.
  void Stop();
  qint64 BrowserProcessId() const { return launcher_.ProcessId(); }

  // Only loopback WebSocket addresses are taken.
  static bool IsLoopbackDevToolsUrl(const QUrl& url);

 private:
  bool Launch();
  void Reconnect();
  void ConnectWebSocket(const QUrl& url);

  CdpBrowser& browser_;
  Options options_;
  ChromiumLauncher launcher_;
  std::unique_ptr<PipeTransport> pipe_;
  std::unique_ptr<WebSocketTransport> socket_;
  QUrl devTools_;
  bool watched_ = false;  // the browser we started last was watched at some point
  QTimer retry_;
  QNetworkAccessManager network_;
};

}  // namespace gobbleroo
