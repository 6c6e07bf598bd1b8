/*
 * Runs the program against a Chromium it did not start, reached through a loopback DevTools port.
 * One test blocks a frame's host, kills the browser, starts it again on the same port and expects
 * blocking to resume without the program being told the new address. The other checks which
 * DevTools addresses are accepted, with no browser at all.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// A Chromium started elsewhere, on a loopback debugging port.
class ExternalChromium {
 public:
  explicit ExternalChromium(quint16 port) : port_(port) {}
  ~ExternalChromium() { Kill(); }

  void Start() {
    // Each start gets a new profile and so an empty stderr.log; DevToolsUrl cannot pick up the
    // address an earlier run wrote. A running process must be killed first, since QProcess will
    // not start twice.
    profile_ = std::make_unique<TempDir>();
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QString::fromStdString(*profile_ / "stderr.log"));
    process_.start(
        QStringLiteral("chromium"),
        TestBrowserFlags() + QStringList{QStringLiteral("--remote-debugging-port=%1").arg(port_),
                                         QStringLiteral("--user-data-dir=") +
                                             QString::fromStdString(profile_->Path()),
                                         QStringLiteral("about:blank")});
    process_.waitForStarted(10000);
  }
  // The address of its browser session, once it is up (the browser says it on standard error).
  QString DevToolsUrl() {
    const QString file = QString::fromStdString(*profile_ / "stderr.log");
    const QByteArray mark = "DevTools listening on ";
    QString address;
    WaitUntil([&] {
      QFile f(file);
      if (!f.open(QIODevice::ReadOnly)) return false;
      const QByteArray text = f.readAll();
      const qsizetype at = text.indexOf(mark);
      const qsizetype end = text.indexOf('\n', at);
      if (at < 0 || end < 0) return false;
      address = QString::fromUtf8(text.mid(at + mark.size(), end - at - mark.size()).trimmed());
      return true;
    });
    // Still empty if the line never came, so callers must check it.
    return address;
  }
  void Kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }

 private:
  quint16 port_;
  std::unique_ptr<TempDir> profile_;
  QProcess process_;
};

quint16 FreePort() {
  QTcpServer probe;
  // Port 0 lets the system choose; the probe closes on return, which frees the number for
  // Chromium.
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

TEST(ExternalBrowserTest, ABrowserStartedElsewhereIsWatchedAndWatchedAgainAfterARestart) {
  ProgramFixture f;
  const QByteArray page = "<title>Site</title><iframe src=\"" +
                          f.Url("ads.localhost", "/banner").toUtf8() + "\"></iframe>";
  f.Page("/", page);
  f.Page("/again", page);
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  ExternalChromium chromium(FreePort());
  chromium.Start();
  const QString address = chromium.DevToolsUrl();
  ASSERT_FALSE(address.isEmpty());

  f.Start(address);
  ASSERT_TRUE(WaitUntil([&] { return f.program->Browser().IsReady(); }));
  f.Open(f.Url("site.localhost", "/"));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 1; }));
  // No guard in such a browser: its documents are counted and recorded where they are held.
  EXPECT_TRUE(f.program->State().lists.IsNewURL(f.Key("site.localhost")));
  EXPECT_GE(f.Count().intURLsAccessed, 2);

  chromium.Kill();
  // The loss must be seen before the restart, or the next wait could pass on the old session's
  // readiness.
  ASSERT_TRUE(WaitUntil([&] { return !f.program->Browser().IsConnected(); }));
  chromium.Start();  // same port, a new browser session address
  ASSERT_TRUE(WaitUntil([&] { return f.program->Browser().IsReady(); }, 30000));
  // Taken after the reconnect, so only a block made in the new session can raise it.
  const auto blocked = f.Count().intAdsBlocked;
  f.Open(f.Url("site.localhost", "/again"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost", "/again")));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked > blocked; }));
  // Covers both page loads, before and after the restart.
  EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0);
}

TEST(ExternalBrowserTest, OnlyLoopbackAddressesAreWatched) {
  struct Case {
    const char* url;
    bool taken;
  };
  // Scheme and host both count: wss and http are refused even on 127.0.0.1.
  for (const Case c : {Case{"ws://127.0.0.1:9222/devtools/browser/x", true},
                       Case{"ws://localhost:9222/devtools/browser/x", true},
                       Case{"ws://[::1]:9222/devtools/browser/x", true},
                       Case{"ws://10.0.0.5:9222/devtools/browser/x", false},
                       Case{"ws://example.com:9222/devtools/browser/x", false},
                       Case{"wss://127.0.0.1:9222/devtools/browser/x", false},
                       Case{"http://127.0.0.1:9222/", false}}) {
    EXPECT_EQ(ProtectedBrowser::IsLoopbackDevToolsUrl(QUrl(QString::fromLatin1(c.url))), c.taken)
        << c.url;
  }
}

}  // namespace
}  // namespace gobbleroo::test
