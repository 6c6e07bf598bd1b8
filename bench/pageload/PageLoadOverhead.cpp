// Page-load time with and without protection, side by side: the same Chromium loads the same
// loopback pages, once watched by the program (full lists) and once on its own, in alternating
// runs. Each page measures itself (navigation start to everything loaded) and reports the time
// in the address of the next page it loads.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "../BenchFolder.h"
#include "../HostNameGenerator.h"
#include "support/BrowserFlags.h"

namespace {

using gobbleroo::bench::BenchFolder;
using gobbleroo::bench::HostNameGenerator;
using gobbleroo::test::AsFlagsVariable;
using gobbleroo::test::TestBrowserFlags;
using gobbleroo::test::WaitUntil;

constexpr int kFrames = 20;
constexpr int kImages = 40;
constexpr int kScripts = 30;
constexpr int kFetches = 30;
constexpr int kHosts = 10;

const QByteArray kGif =
    QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// The pages: /frames/<run>/<n> (20 frames from 10 hosts) and /subs/<run>/<n> (40 images, 30
// scripts and 30 fetches from 10 hosts). Page n reports its time when it asks for page n + 1.
class PageServer {
 public:
  PageServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
      }
    });
  }
  quint16 Port() const { return server_.serverPort(); }
  QByteArray Url(const QString& host, const QString& path) const {
    return QStringLiteral("http://%1.localhost:%2%3").arg(host).arg(Port()).arg(path).toUtf8();
  }
  // Times reported for a run, by page number.
  std::map<int, double>& Times(const QString& run) { return times_[run]; }

 private:
  void Serve(QTcpSocket* socket) {
    QByteArray request = socket->property("r").toByteArray() + socket->readAll();
    socket->setProperty("r", request);
    if (!request.contains("\r\n\r\n")) return;
    const QString path = QString::fromLatin1(request.split(' ').value(1));
    QByteArray type = "text/html";
    QByteArray body;
    static const QRegularExpression page(
        QStringLiteral("^/(frames|subs)/(\\w+)/(\\d+)(\\?t=([\\d.]+))?$"));
    const auto m = page.match(path);
    if (m.hasMatch()) {
      const QString kind = m.captured(1);
      const QString run = m.captured(2);
      const int n = m.captured(3).toInt();
      if (!m.captured(5).isEmpty()) times_[run][n - 1] = m.captured(5).toDouble();
      body = kind == QLatin1String("frames") ? FramePage(run, n) : SubresourcePage(run, n);
    } else if (path.startsWith(QLatin1String("/img/"))) {
      type = "image/gif";
      body = kGif;
    } else if (path.startsWith(QLatin1String("/js/"))) {
      type = "text/javascript";
      body = "window.loaded = (window.loaded || 0) + 1;";
    } else if (path.startsWith(QLatin1String("/xhr/"))) {
      type = "application/json";
      body = "{}";
    } else {
      body = "<p>frame</p>";
    }
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                  "\r\nCache-Control: no-store\r\n"
                  // The pages fetch from their other hosts.
                  "Access-Control-Allow-Origin: *\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
  }

  QByteArray Next(const QString& kind, const QString& run, int n) const {
    return "'/" + kind.toUtf8() + "/" + run.toUtf8() + "/" + QByteArray::number(n + 1) +
           "?t=' + performance.now().toFixed(2)";
  }

  QByteArray FramePage(const QString& run, int n) const {
    QByteArray body = "<title>frames</title>";
    for (int i = 0; i < kFrames; ++i) {
      body +=
          "<iframe src='" +
          Url(QStringLiteral("f%1").arg(i % kHosts), QStringLiteral("/frame/%1/%2").arg(n).arg(i)) +
          "'></iframe>";
    }
    return body + "<script>onload = () => setTimeout(() => { location = " +
           Next(QStringLiteral("frames"), run, n) + "; });</script>";
  }

  QByteArray SubresourcePage(const QString& run, int n) const {
    QByteArray body = "<title>subs</title><script>const fetched = [];</script>";
    const auto host = [](int i) { return QStringLiteral("s%1").arg(i % kHosts); };
    for (int i = 0; i < kImages; ++i) {
      body += "<img src='" + Url(host(i), QStringLiteral("/img/%1/%2").arg(n).arg(i)) + "'>";
    }
    for (int i = 0; i < kScripts; ++i) {
      body +=
          "<script src='" + Url(host(i), QStringLiteral("/js/%1/%2").arg(n).arg(i)) + "'></script>";
    }
    body += "<script>";
    for (int i = 0; i < kFetches; ++i) {
      body += "fetched.push(fetch('" + Url(host(i), QStringLiteral("/xhr/%1/%2").arg(n).arg(i)) +
              "').then(r => r.text()));";
    }
    return body + "onload = () => Promise.all(fetched).then(() => setTimeout(() => { location = " +
           Next(QStringLiteral("subs"), run, n) + "; }));</script>";
  }

  QTcpServer server_;
  std::map<QString, std::map<int, double>> times_;
};

void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(15000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Every list full: 100 000 allowed, 300 000 blocked, 200 000 notify keys (none of them the
// pages' hosts), and the options of a first start that asks nothing of the network.
void WriteFullLists(const BenchFolder& folder, const QString& configDir) {
  HostNameGenerator gen(11);
  std::vector<std::string> keys = gen.DistinctKeys(600000);
  folder.WriteListFile("allowedurls.lst", {keys.begin(), keys.begin() + 100000});
  folder.WriteListFile("blockedurls.lst", {keys.begin() + 100000, keys.begin() + 400000});
  folder.WriteListFile("notifyurls.lst", {keys.begin() + 400000, keys.end()});
  QFile settings(configDir + QStringLiteral("/Gobbleroo2004.ini"));
  settings.open(QIODevice::WriteOnly);
  settings.write("[Settings]\nAutoUpdate=0\nShowTips=0\nTutorial=0\n");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: %s GOBBLEROO_EXECUTABLE [ROUNDS] [LOADS]\n", argv[0]);
    return 2;
  }
  const QString program = args.at(1);
  const int rounds = args.size() > 2 ? args.at(2).toInt() : 5;
  const int loads = args.size() > 3 ? args.at(3).toInt() : 12;
  constexpr int kWarmUp = 2;

  PageServer server;
  BenchFolder folder;
  QTemporaryDir config;
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  WriteFullLists(folder, config.path());

  std::map<QString, std::map<bool, std::vector<double>>> samples;  // kind -> protected -> ms
  int runNumber = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const QString& kind : {QStringLiteral("frames"), QStringLiteral("subs")}) {
      // Alternating which goes first, so that a drift of the machine weighs on both.
      for (const bool protect : {round % 2 == 0, round % 2 != 0}) {
        const QString run = QStringLiteral("r%1").arg(runNumber++);
        const QByteArray first =
            server.Url(QStringLiteral("site"), QStringLiteral("/%1/%2/0").arg(kind, run));
        QTemporaryDir profile;
        QProcess browser;
        QProcess resident;
        browser.setStandardOutputFile(QProcess::nullDevice());
        browser.setStandardErrorFile(QProcess::nullDevice());
        resident.setStandardOutputFile(QProcess::nullDevice());
        resident.setStandardErrorFile(QProcess::nullDevice());
        if (protect) {
          QDir(QString::fromStdString(folder.Root() + "/browser-profile")).removeRecursively();
          QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
          env.insert(QStringLiteral("GOBBLEROO_HOME"), QString::fromStdString(folder.Root()));
          env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
          env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
          env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
          env.insert(QStringLiteral("GOBBLEROO_BROWSER_FLAGS"),
                     AsFlagsVariable(TestBrowserFlags()));
          env.remove(QStringLiteral("GOBBLEROO_CDP_URL"));
          resident.setProcessEnvironment(env);
          QDir sockets(runtime.path());
          for (const QString& name :
               sockets.entryList({QStringLiteral("gobbleroo-*")}, QDir::System)) {
            sockets.remove(name);
          }
          resident.start(program, {});
          // Until the program listens, --browser would start a second program of its own.
          if (!WaitUntil(
                  [&] {
                    return !sockets.entryList({QStringLiteral("gobbleroo-*")}, QDir::System)
                                .isEmpty();
                  },
                  60000)) {
            std::fprintf(stderr, "the program did not start listening\n");
            Stop(resident);
            return 1;
          }
          QProcess hand;
          hand.setProcessEnvironment(env);
          hand.start(program, {QStringLiteral("--browser"), QString::fromUtf8(first)});
          hand.waitForFinished(60000);
        } else {
          browser.start(
              QStringLiteral("chromium"),
              TestBrowserFlags() + QStringList{QStringLiteral("--disable-popup-blocking"),
                                               QStringLiteral("--user-data-dir=") + profile.path(),
                                               QString::fromUtf8(first)});
        }
        auto& times = server.Times(run);
        const bool finished =
            WaitUntil([&] { return static_cast<int>(times.size()) >= loads; }, 180000);
        Stop(resident);
        Stop(browser);
        if (!finished) {
          std::fprintf(stderr, "run %s (%s, %s) did not finish: %zu loads\n",
                       run.toUtf8().constData(), kind.toUtf8().constData(),
                       protect ? "protected" : "plain", times.size());
          return 1;
        }
        for (const auto& [n, ms] : times) {
          if (n >= kWarmUp && n < loads) samples[kind][protect].push_back(ms);
        }
        std::fprintf(stderr, "round %d %-6s %-9s median %.1f ms\n", round,
                     kind.toUtf8().constData(), protect ? "protected" : "plain", [&] {
                       std::vector<double> v;
                       for (const auto& [n, ms] : times)
                         if (n >= kWarmUp) v.push_back(ms);
                       return Median(v);
                     }());
      }
    }
  }

  std::printf("%-42s %10s %10s %7s %6s\n", "page", "plain ms", "protected", "ratio", "goal");
  const std::map<QString, std::pair<const char*, double>> goals{
      {QStringLiteral("frames"), {"20 frames from 10 hosts", 1.10}},
      {QStringLiteral("subs"), {"100 sub-resources from 10 hosts", 1.25}}};
  int missed = 0;
  for (const auto& [kind, goal] : goals) {
    const double plain = Median(samples[kind][false]);
    const double guarded = Median(samples[kind][true]);
    const double ratio = guarded / plain;
    missed += ratio > goal.second;
    std::printf("%-42s %10.1f %10.1f %6.2fx %5.2fx%s\n", goal.first, plain, guarded, ratio,
                goal.second, ratio > goal.second ? "  MISSED" : "");
  }
  std::printf("(%d rounds, %d loads a run, medians of %zu loads each)\n", rounds, loads - kWarmUp,
              samples[QStringLiteral("frames")][false].size());
  return missed == 0 ? 0 : 3;
}
