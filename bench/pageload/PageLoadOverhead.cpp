// Page-load time with and without protection, side by side: the same browser (Chromium, then
// Firefox) loads the same loopback pages, once protected by the program (full lists) and once on
// its own with a clean profile, in alternating runs. Each page measures itself (navigation start to
// everything loaded) and reports the time in the address of the next page it loads. At the end of
// each run the memory of the browser's processes (and the program's, when protected) is taken.
// Each round also times, in the protected Chromium, the user's answer to a held page's question
// until that page's first byte (HeldPageAnswer).
#include <QApplication>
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
#include <memory>
#include <vector>

#include "../BenchFolder.h"
#include "../HostNameGenerator.h"
#include "HeldPageAnswer.h"
#include "support/BrowserFlags.h"

namespace {

using gobbleroo::bench::BenchFolder;
using gobbleroo::bench::HeldPageAnswer;
using gobbleroo::bench::HostNameGenerator;
using gobbleroo::test::AsFlagsVariable;
using gobbleroo::test::TestBrowserFlags;
using gobbleroo::test::WaitUntil;

constexpr int kFrames = 20;
constexpr int kImages = 40;
constexpr int kScripts = 30;
constexpr int kFetches = 30;
constexpr int kHosts = 10;
// The page that is mostly ads: 60 of its 100 sub-resources come from kAdHosts blocked hosts, which
// answer after kAdServerMs, as a server across the network would at best.
constexpr int kAdResources = 60;
constexpr int kAdHosts = 6;
constexpr int kAdServerMs = 30;
// Held pages answered in each round.
constexpr int kHeldPerRound = 3;
constexpr double kHeldGoalMs = 100;

const QByteArray kGif =
    QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// The pages: /frames/<run>/<n> (20 frames from 10 hosts), /subs/<run>/<n> (40 images, 30
// scripts and 30 fetches from 10 hosts) and /ads/<run>/<n> (the same, 60 of them from the ad
// hosts). Page n reports its time when it asks for page n + 1.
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
  // Blocked hosts of the ad page; "ad" and a digit, which the server tells by.
  static QString AdHost(int i) { return QStringLiteral("ad%1").arg(i % kAdHosts); }
  QByteArray Url(const QString& host, const QString& path) const {
    return QStringLiteral("http://%1.localhost:%2%3").arg(host).arg(Port()).arg(path).toUtf8();
  }
  // Times reported for a run, by page number.
  std::map<int, double>& Times(const QString& run) { return times_[run]; }
  // When the run's first page was asked for, by the clock; -1 until then.
  qint64 FirstAsked(const QString& run) const {
    const auto it = firstAsked_.find(run);
    return it == firstAsked_.end() ? -1 : it->second;
  }
  static QElapsedTimer& Clock() {
    static QElapsedTimer clock = [] {
      QElapsedTimer started;
      started.start();
      return started;
    }();
    return clock;
  }

 private:
  void Serve(QTcpSocket* socket) {
    QByteArray request = socket->property("r").toByteArray() + socket->readAll();
    socket->setProperty("r", request);
    if (!request.contains("\r\n\r\n")) return;
    const QString path = QString::fromLatin1(request.split(' ').value(1));
    QByteArray type = "text/html";
    QByteArray body;
    static const QRegularExpression page(
        QStringLiteral("^/(frames|subs|ads)/(\\w+)/(\\d+)(\\?t=([\\d.]+))?$"));
    const auto m = page.match(path);
    if (m.hasMatch()) {
      const QString kind = m.captured(1);
      const QString run = m.captured(2);
      const int n = m.captured(3).toInt();
      if (!m.captured(5).isEmpty()) times_[run][n - 1] = m.captured(5).toDouble();
      if (n == 0) firstAsked_.emplace(run, Clock().elapsed());
      body = kind == QLatin1String("frames") ? FramePage(run, n) : SubresourcePage(kind, run, n);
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
    const QByteArray host = request.mid(request.indexOf("\r\nHost: ") + 8, 3);
    if (host.startsWith("ad") && host != "ads") {
      QTimer::singleShot(kAdServerMs, socket, [socket, type, body] { Answer(socket, type, body); });
      return;
    }
    Answer(socket, type, body);
  }

  static void Answer(QTcpSocket* socket, const QByteArray& type, const QByteArray& body) {
    // With no-store and a closed connection, each resource costs a fresh request and a fresh
    // connection, in both kinds of run alike.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                  "\r\nCache-Control: no-store\r\n"
                  // The pages fetch from their other hosts.
                  "Access-Control-Allow-Origin: *\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // This closes the socket only after the pending bytes have been written, so the body is not
    // cut short.
    socket->disconnectFromHost();
  }

  // Builds a JavaScript expression, not a finished address: for subs, r4 and page 2 it is
  // '/subs/r4/3?t=' + performance.now().toFixed(2). The clock is read when the expression runs,
  // counted from the start of that page's navigation. The path has no host, so the next page stays
  // on the same one.
  QByteArray Next(const QString& kind, const QString& run, int n) const {
    return "'/" + kind.toUtf8() + "/" + run.toUtf8() + "/" + QByteArray::number(n + 1) +
           "?t=' + performance.now().toFixed(2)";
  }

  // The load event waits for all the frames. The timeout puts both the clock reading and the move
  // to the next page after the load handler has returned. The page number in each frame's address
  // makes it new on every load.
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

  // The load event covers the images and scripts but not the fetches, so their promises are
  // gathered in an array and awaited as well before the time is taken. The array is declared in
  // the first script, ahead of the code that fills it.
  QByteArray SubresourcePage(const QString& kind, const QString& run, int n) const {
    QByteArray body = "<title>subs</title><script>const fetched = [];</script>";
    // On the ad page, every resource whose number leaves 0, 2 or 4 over 5 is an ad: 60 of 100.
    const bool ads = kind == QLatin1String("ads");
    // The remainders 0 to 4 become 0, 1, 0, 1, 0 after the second modulo, so three of every five
    // go to an ad host: 24 images, 18 scripts and 18 fetches. kAdResources is only printed, so it
    // must be kept in step with this rule.
    const auto host = [ads](int i) {
      return ads && i % 5 % 2 == 0 ? AdHost(i) : QStringLiteral("s%1").arg(i % kHosts);
    };
    for (int i = 0; i < kImages; ++i) {
      body += "<img src='" + Url(host(i), QStringLiteral("/img/%1/%2").arg(n).arg(i)) + "'>";
    }
    for (int i = 0; i < kScripts; ++i) {
      body +=
          "<script src='" + Url(host(i), QStringLiteral("/js/%1/%2").arg(n).arg(i)) + "'></script>";
    }
    body += "<script>";
    for (int i = 0; i < kFetches; ++i) {
      // The second handler turns a failed fetch into an empty text. Without it one blocked ad
      // would reject Promise.all, and the page would never move on or report its time.
      body += "fetched.push(fetch('" + Url(host(i), QStringLiteral("/xhr/%1/%2").arg(n).arg(i)) +
              "').then(r => r.text(), () => ''));";
    }
    return body + "onload = () => Promise.all(fetched).then(() => setTimeout(() => { location = " +
           Next(kind, run, n) + "; }));</script>";
  }

  QTcpServer server_;
  std::map<QString, std::map<int, double>> times_;
  std::map<QString, qint64> firstAsked_;
};

// A process that was never started returns at once, so callers can stop both the program and the
// browser without asking which one ran.
void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(15000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// Proportional set size of a process (and all its descendants when tree is set), in MiB.
double MemoryMib(qint64 root, bool tree = true) {
  // The kernel gives each process its parent, not its children, so the whole table is read once
  // and turned round. A process that ends during the scan fails to open and is skipped.
  std::map<qint64, std::vector<qint64>> children;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // What follows the last parenthesis starts with the state, so "812 (a b) S 640" gives "S" and
    // "640", and 812 is filed under parent 640.
    if (fields.size() > 1) children[fields[1].toLongLong()].push_back(pid);
  }
  double kib = 0;
  std::vector<qint64> todo{root};
  while (!todo.empty()) {
    const qint64 pid = todo.back();
    todo.pop_back();
    if (tree) {
      for (qint64 child : children[pid]) todo.push_back(child);
    }
    // The proportional size divides each shared page among the processes that map it, so adding up
    // a browser's many processes does not count shared memory several times.
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
      // The colon keeps out the finer lines such as "Pss_Anon:", whose amounts are already within
      // this total.
      if (line.startsWith("Pss:")) kib += line.mid(4).trimmed().split(' ').value(0).toDouble();
    }
  }
  return kib / 1024;
}

// Takes a copy because it sorts. An even count gives the mean of the middle two, so 1, 2, 3 and 10
// give 2.5; no values give 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Every list full: 100 000 allowed, 300 000 blocked (the ad hosts among them), 200 000 notify keys
// (none of them the other hosts of the pages). Otherwise only the ad hosts are blocked, to see what
// the lists' size costs.
void WriteLists(const BenchFolder& folder, const PageServer& server, bool full) {
  std::vector<std::string> blocked;
  for (int i = 0; i < kAdHosts; ++i) {
    blocked.push_back(server.Url(PageServer::AdHost(i), QStringLiteral("/")).toStdString());
  }
  if (!full) {
    folder.WriteListFile("blockedurls.lst", blocked);
    return;
  }
  HostNameGenerator gen(11);
  std::vector<std::string> keys = gen.DistinctKeys(600000);
  folder.WriteListFile("allowedurls.lst", {keys.begin(), keys.begin() + 100000});
  blocked.insert(blocked.end(), keys.begin() + 100000 + kAdHosts, keys.begin() + 400000);
  folder.WriteListFile("blockedurls.lst", blocked);
  folder.WriteListFile("notifyurls.lst", {keys.begin() + 400000, keys.end()});
}

// The options of a first start that asks nothing of the network, protecting browser.
void WriteSettings(const QString& configDir, const QString& browser) {
  QFile settings(configDir + QStringLiteral("/Gobbleroo2004.ini"));
  settings.open(QIODevice::WriteOnly);
  settings.write("[Settings]\nAutoUpdate=0\nShowTips=0\nTutorial=0\nProtectedBrowser=" +
                 QByteArray(browser == QLatin1String("firefox") ? "1" : "0") + "\n");
}

// A clean profile for the plain Firefox: only what keeps a first start from showing or fetching
// anything of its own, as the protected profile has.
void WritePlainFirefoxProfile(const QString& dir) {
  QFile prefs(dir + QStringLiteral("/user.js"));
  prefs.open(QIODevice::WriteOnly);
  prefs.write(
      "user_pref(\"browser.startup.page\", 0);\n"
      "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
      "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
      "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
      "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
      "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
      "user_pref(\"app.update.auto\", false);\n"
      "user_pref(\"network.prefetch-next\", false);\n"
      "user_pref(\"network.predictor.enabled\", false);\n");
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // The program run in this process for the held pages has its windows; the browsers started
  // for the other rows keep the environment they had.
  std::vector<char*> qtArgs{argv[0], const_cast<char*>("-platform"),
                            const_cast<char*>("offscreen")};
  int qtArgc = static_cast<int>(qtArgs.size());
  QApplication app(qtArgc, qtArgs.data());
  if (args.size() < 2) {
    std::fprintf(
        stderr,
        "usage: %s GOBBLEROO_EXECUTABLE [ROUNDS] [LOADS] [chromium|firefox|both] [full|empty]\n",
        argv[0]);
    return 2;
  }
  const QString program = args.at(1);
  const int rounds = args.size() > 2 ? args.at(2).toInt() : 5;
  const int loads = args.size() > 3 ? args.at(3).toInt() : 12;
  const QString which = args.size() > 4 ? args.at(4) : QStringLiteral("both");
  QStringList browsers;
  if (which != QLatin1String("firefox")) browsers << QStringLiteral("chromium");
  if (which != QLatin1String("chromium")) browsers << QStringLiteral("firefox");
  constexpr int kWarmUp = 2;

  PageServer server;
  BenchFolder folder;
  QTemporaryDir runtime;
  // The protected Firefox's host manifest goes under $HOME: the run's own, never the user's.
  QTemporaryDir home;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const bool full = args.size() <= 5 || args.at(5) != QLatin1String("empty");
  WriteLists(folder, server, full);
  HeldPageAnswer held(folder.Lists());
  std::vector<double> heldMs;
  std::map<QString, std::unique_ptr<QTemporaryDir>> configs;
  for (const QString& browser : browsers) {
    configs[browser] = std::make_unique<QTemporaryDir>();
    WriteSettings(configs[browser]->path(), browser);
  }

  // browser -> kind -> protected -> ms
  std::map<QString, std::map<QString, std::map<bool, std::vector<double>>>> samples;
  std::map<QString, std::map<bool, std::vector<double>>> memory;  // browser -> protected -> MiB
  std::map<QString, std::vector<double>> programMemory;           // browser -> MiB
  // From the browser's start (plain) or the hand-over (protected) to its first page's request.
  std::map<QString, std::map<bool, std::vector<double>>> firstPage;
  int runNumber = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const QString& browser : browsers) {
      const bool firefox = browser == QLatin1String("firefox");
      for (const QString& kind :
           {QStringLiteral("frames"), QStringLiteral("subs"), QStringLiteral("ads")}) {
        // Alternating which goes first, so that a drift of the machine weighs on both.
        for (const bool protect : {round % 2 == 0, round % 2 != 0}) {
          const QString run = QStringLiteral("r%1").arg(runNumber++);
          const QByteArray first =
              server.Url(QStringLiteral("site"), QStringLiteral("/%1/%2/0").arg(kind, run));
          QTemporaryDir profile;
          QProcess browserProcess;
          QProcess resident;
          browserProcess.setStandardOutputFile(QProcess::nullDevice());
          browserProcess.setStandardErrorFile(QProcess::nullDevice());
          resident.setStandardOutputFile(QProcess::nullDevice());
          resident.setStandardErrorFile(QProcess::nullDevice());
          qint64 started = 0;
          if (protect) {
            QDir(QString::fromStdString(folder.Root() + "/browser-profile")).removeRecursively();
            QDir(QString::fromStdString(folder.Root() + "/firefox-profile")).removeRecursively();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("GOBBLEROO_HOME"), QString::fromStdString(folder.Root()));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), configs[browser]->path());
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(
                QStringLiteral("GOBBLEROO_BROWSER_FLAGS"),
                firefox ? QStringLiteral("--headless") : AsFlagsVariable(TestBrowserFlags()));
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
            started = PageServer::Clock().elapsed();
            hand.start(program, {QStringLiteral("--browser"), QString::fromUtf8(first)});
            hand.waitForFinished(60000);
          } else if (firefox) {
            WritePlainFirefoxProfile(profile.path());
            started = PageServer::Clock().elapsed();
            browserProcess.start(
                QStringLiteral("firefox-esr"),
                {QStringLiteral("--headless"), QStringLiteral("--profile"), profile.path(),
                 QStringLiteral("--no-remote"), QString::fromUtf8(first)});
          } else {
            started = PageServer::Clock().elapsed();
            browserProcess.start(
                QStringLiteral("chromium"),
                TestBrowserFlags() +
                    QStringList{QStringLiteral("--disable-popup-blocking"),
                                QStringLiteral("--user-data-dir=") + profile.path(),
                                QString::fromUtf8(first)});
          }
          auto& times = server.Times(run);
          const bool finished =
              WaitUntil([&] { return static_cast<int>(times.size()) >= loads; }, 180000);
          memory[browser][protect].push_back(
              MemoryMib(protect ? resident.processId() : browserProcess.processId()));
          if (protect) programMemory[browser].push_back(MemoryMib(resident.processId(), false));
          if (server.FirstAsked(run) >= 0) {
            firstPage[browser][protect].push_back(
                static_cast<double>(server.FirstAsked(run) - started));
          }
          Stop(resident);
          Stop(browserProcess);
          // The plain browser's helpers may still write into its profile a moment after it ended.
          WaitUntil([&] { return QDir(profile.path()).removeRecursively(); }, 5000);
          if (!finished) {
            std::fprintf(stderr, "run %s (%s %s, %s) did not finish: %zu loads\n",
                         run.toUtf8().constData(), browser.toUtf8().constData(),
                         kind.toUtf8().constData(), protect ? "protected" : "plain", times.size());
            return 1;
          }
          for (const auto& [n, ms] : times) {
            if (n >= kWarmUp && n < loads) samples[browser][kind][protect].push_back(ms);
          }
          std::fprintf(stderr, "round %d %-8s %-6s %-9s median %.1f ms\n", round,
                       browser.toUtf8().constData(), kind.toUtf8().constData(),
                       protect ? "protected" : "plain", [&] {
                         std::vector<double> v;
                         for (const auto& [n, ms] : times)
                           if (n >= kWarmUp) v.push_back(ms);
                         return Median(v);
                       }());
        }
      }
      if (!firefox) {
        const std::vector<double> times = held.Run(kHeldPerRound);
        heldMs.insert(heldMs.end(), times.begin(), times.end());
        std::fprintf(stderr, "round %d %-8s held page answered, median %.1f ms\n", round,
                     browser.toUtf8().constData(), Median(times));
      }
    }
  }

  struct Goal {
    QString kind;
    const char* page;
    double ratio;
  };
  const Goal goals[] = {
      {QStringLiteral("frames"), "20 frames from 10 hosts", 1.05},
      {QStringLiteral("subs"), "100 sub-resources from 10 hosts", 1.10},
      // Faster than the plain browser: the ads are not fetched.
      {QStringLiteral("ads"), "100 sub-resources, 60 of them ads", 0.999},
  };
  constexpr double kMemoryGoalMib = 150;
  int missed = 0;
  for (const QString& browser : browsers) {
    std::printf("%-42s %10s %10s %7s %6s\n",
                browser == QLatin1String("firefox") ? "Firefox ESR: page" : "Chromium: page",
                "plain ms", "protected", "ratio", "goal");
    for (const Goal& goal : goals) {
      const double plain = Median(samples[browser][goal.kind][false]);
      const double guarded = Median(samples[browser][goal.kind][true]);
      const double ratio = guarded / plain;
      missed += ratio > goal.ratio;
      std::printf("%-42s %10.1f %10.1f %6.2fx %5.2fx%s\n", goal.page, plain, guarded, ratio,
                  goal.ratio, ratio > goal.ratio ? "  MISSED" : "");
    }
    const double plainMib = Median(memory[browser][false]);
    const double guardedMib = Median(memory[browser][true]);
    missed += guardedMib - plainMib > kMemoryGoalMib;
    std::printf("%-42s %10.0f %10.0f %+6.0f  <=%+.0f%s\n", "memory at the end of a run (MiB, PSS)",
                plainMib, guardedMib, guardedMib - plainMib, kMemoryGoalMib,
                guardedMib - plainMib > kMemoryGoalMib ? "  MISSED" : "");
    std::printf("%-42s %10s %10.0f\n", "  of which the program", "",
                Median(programMemory[browser]));
    // The protected side starts the browser, hands it the rules and only then opens the page.
    std::printf("%-42s %10.0f %10.0f\n", "start to first page asked (ms)",
                Median(firstPage[browser][false]), Median(firstPage[browser][true]));
    if (browser == QLatin1String("chromium")) {
      // No plain side: nothing is held there.
      const double heldMedian = Median(heldMs);
      const bool heldMissed = heldMs.empty() || heldMedian > kHeldGoalMs;
      missed += heldMissed;
      char median[16] = "-";
      if (!heldMs.empty()) std::snprintf(median, sizeof median, "%.1f", heldMedian);
      std::printf("%-42s %10s %10s %7s  <=%.0f%s\n", "answer to the held page's first byte (ms)",
                  "", median, "", kHeldGoalMs, heldMissed ? "  MISSED" : "");
      char label[64];
      std::snprintf(label, sizeof label, "  spread of %zu answers (min-max)", heldMs.size());
      char spread[32] = "-";
      if (!heldMs.empty()) {
        const auto [low, high] = std::minmax_element(heldMs.begin(), heldMs.end());
        std::snprintf(spread, sizeof spread, "%.0f-%.0f", *low, *high);
      }
      std::printf("%-42s %10s %10s\n", label, "", spread);
    }
  }
  std::printf(
      "(%d rounds, %d loads a run, medians of %zu loads each; %s; %d of the ad page's resources"
      " from %d blocked hosts that answer after %d ms)\n",
      rounds, loads - kWarmUp, samples[browsers.value(0)][QStringLiteral("frames")][false].size(),
      full ? "every list full" : "only the ad hosts listed", kAdResources, kAdHosts, kAdServerMs);
  return missed == 0 ? 0 : 3;
}
