/*
 * Connects a CdpBrowser to a real browser in one of two ways: over the pipe of a process it
 * launches on demand, or over a WebSocket to a browser already running. In both cases the
 * transport's callbacks feed messages and the end of the connection to browser_. A lost WebSocket
 * arms a timer that looks up the current address and connects again, while a lost pipe is replaced
 * only at the next Open(). A non-empty devTools_ selects the WebSocket way.
 */
#include "ProtectedBrowser.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cstdio>

#include "browser/BrowserLocation.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

// Releases a transport later: it may be the one whose handler is running now.
template <typename Transport>
void Retire(std::unique_ptr<Transport>& transport) {
  if (!transport) return;
  // The object outlives this call until the event loop deletes it. With its handlers cleared, a
  // late message or close cannot reach browser_ or disturb the transport that replaces it.
  transport->onMessage = nullptr;
  transport->onClosed = nullptr;
  transport.release()->deleteLater();
}

}  // namespace

// options_ is declared before launcher_, so it is already filled when launcher_ reads
// options_.launch; swapping the members would break that. Nothing is started or connected until
// Watch() or Open().
ProtectedBrowser::ProtectedBrowser(CdpBrowser& browser, Options options, ErrorReporter& reporter)
    : browser_(browser),
      options_(std::move(options)),

      launcher_(options_.launch, reporter) {
  retry_.setSingleShot(true);
  retry_.setInterval(1000);
  QObject::connect(&retry_, &QTimer::timeout, this, [this] { Reconnect(); });
  launcher_.writeExtension = [this] { browser_.WriteExtension(); };
  launcher_.onExited = [this](int code) {
    // A browser that ends before it could be watched (its profile in use by another one, a
    // flag it refuses) says why in its log.
    if (!watched_ && !browser_.IsReady() && code != 0) {
      std::fprintf(stderr,
                   "Gobbleroo: the browser ended before it could be watched (exit code %d); "
                   "see %s\n",
                   code, launcher_.Settings().stderrFile.toLocal8Bit().constData());
    }
    // Both ends must be over: the pipe closes and the process ends.
    if (pipe_) pipe_->Close();
  };
}

// Stop() deals with the pipe and the process but not the socket, whose handlers capture this and
// so must be cleared here.
ProtectedBrowser::~ProtectedBrowser() {
  Stop();
  Retire(socket_);
}

bool ProtectedBrowser::IsLoopbackDevToolsUrl(const QUrl& url) {
  if (!url.isValid() || url.scheme() != QLatin1String("ws")) return false;
  const QString host = url.host();
  if (host == QLatin1String("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

void ProtectedBrowser::Watch() {
  if (options_.devToolsUrl.isEmpty()) return;
  const QUrl url(options_.devToolsUrl);
  if (!IsLoopbackDevToolsUrl(url)) {
    std::fprintf(stderr,
                 "Gobbleroo: GOBBLEROO_CDP_URL must be a ws:// address on this machine "
                 "(127.0.0.1, ::1 or localhost); not watching \"%s\"\n",
                 options_.devToolsUrl.toLocal8Bit().constData());
    // devTools_ stays empty here, so Open() will launch a browser of its own.
    return;
  }
  devTools_ = url;
  ConnectWebSocket(devTools_);
}

void ProtectedBrowser::ConnectWebSocket(const QUrl& url) {
  Retire(socket_);
  socket_ = std::make_unique<WebSocketTransport>();
  WebSocketTransport* transport = socket_.get();
  transport->onMessage = [this](const QByteArray& message) { browser_.HandleMessage(message); };
  // browser_ gets the transport only once the socket is open, so no command is sent before that.
  transport->onOpened = [this, transport] { browser_.Connect(*transport); };
  transport->onClosed = [this] {
    browser_.Disconnected();
    retry_.start();
  };
  transport->Open(url);
}

// A restarted browser has a new address: ask its HTTP endpoint for it, then connect.
void ProtectedBrowser::Reconnect() {
  // The timer may fire after a connection has come about, and connecting again would retire the
  // working socket.
  if (browser_.IsConnected()) return;
  QUrl version;
  version.setScheme(QStringLiteral("http"));
  version.setHost(devTools_.host());
  version.setPort(devTools_.port());
  version.setPath(QStringLiteral("/json/version"));
  QNetworkRequest request(version);
  // An endpoint that accepts but never answers would otherwise stall the retries; the timeout ends
  // the request with an error, and the handler below still runs.
  request.setTransferTimeout(2000);
  QNetworkReply* reply = network_.get(request);
  QObject::connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    // The read is capped at 64 KiB. An unreachable endpoint or malformed JSON yields an empty
    // object, hence an invalid URL that fails the check below.
    const QJsonObject answer = QJsonDocument::fromJson(reply->read(65536)).object();
    const QUrl fresh(answer.value(QLatin1String("webSocketDebuggerUrl")).toString());
    if (reply->error() == QNetworkReply::NoError && IsLoopbackDevToolsUrl(fresh) &&
        fresh.host() == devTools_.host() && fresh.port() == devTools_.port()) {
      devTools_ = fresh;
    }
    // Runs after a failed lookup too, with the last known address.
    ConnectWebSocket(devTools_);
  });
}

bool ProtectedBrowser::Launch() {
  Retire(pipe_);
  pipe_ = launcher_.Start();
  if (!pipe_) return false;
  PipeTransport* transport = pipe_.get();
  transport->onMessage = [this](const QByteArray& message) { browser_.HandleMessage(message); };
  // Its end says nothing once it was watched: it may be ending with us.
  watched_ = false;
  transport->onClosed = [this] {
    // Noted before the connection is torn down, because onExited may come later and reads watched_
    // to decide whether the exit needs explaining.
    watched_ = watched_ || browser_.IsReady();
    browser_.Disconnected();
  };
  browser_.Connect(*transport);
  return true;
}

void ProtectedBrowser::Open(const QString& address) {
  if (!devTools_.isEmpty()) {
    browser_.OpenUrl(address);
    return;
  }
  // Pipe and process can end at different moments, so both are checked; if either is over, what
  // remains is stopped before a new launch.
  if (!browser_.IsConnected() || !launcher_.IsRunning()) {
    if (pipe_) launcher_.Stop(pipe_.get(), 3000);
    if (!Launch()) return;
  }
  browser_.OpenUrl(address);
}

void ProtectedBrowser::Stop() {
  retry_.stop();
  // Latched before the shutdown begins, so that a non-zero exit code caused by stopping is not
  // reported as a browser that failed to start.
  watched_ = watched_ || browser_.IsReady();
  if (pipe_) {
    launcher_.Stop(pipe_.get(), 3000);
    Retire(pipe_);
  } else {
    launcher_.Stop(nullptr, 3000);
  }
}

}  // namespace gobbleroo
