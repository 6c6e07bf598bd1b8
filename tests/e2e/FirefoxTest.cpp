// The protected Firefox: the same lists and the same screening as for Chromium, applied by our
// extension in a headless Firefox against loopback pages.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <string>

#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

class FirefoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("firefox-esr")).isEmpty()) {
      GTEST_SKIP() << "firefox-esr is not installed";
    }
    f.UseFirefox(QStringLiteral(GOBBLEROO_EXECUTABLE));
  }

  // Serves a picture at path, on every host.
  void Image(const char* path) {
    f.pages[QLatin1String(path)] = {200, QByteArray::fromHex("89504e470d0a1a0a"), {}, "image/png"};
  }

  // Starts on a site whose page /two shows a banner of a blocked host, once its first page loaded.
  void StartWithABlockedBanner() {
    Image("/ad.png");
    f.Page("/", "<title>Site</title>");
    f.Page("/two", "<img src=\"" + f.Url("ads.localhost", "/ad.png").toUtf8() + "\">");
    f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
    f.Start();
    f.Open(f.Url("site.localhost"));
    ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost"), 60000));
  }
  // The site's page /two loads, and its banner is refused.
  void ExpectTheBannerRefused() {
    f.Open(f.Url("site.localhost", "/two"));
    ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost", "/two"), 60000));
    Settle(1000);
    EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost", "/ad.png")));
    EXPECT_EQ(f.Count().intAdsBlocked, 1);
  }

  std::string Reports() const {
    std::string text;
    for (const auto& report : f.reporter.reports) {
      text += std::to_string(report.location) + ": " + report.description + "\n";
    }
    return text;
  }

  // A message host of the test's own, in place of the program's host mode: it passes the frames on
  // as that does, but "hold" keeps what the program says for 4 s after connecting, and "refuse"
  // turns the rules into one the browser refuses.
  QString TestHost(const char* mode) {
    const std::string path = scripts_ / (std::string("host-") + mode);
    WriteFile(path, std::string(R"(#!/usr/bin/python3
import json, os, socket, struct, sys, threading, time
MODE = ")") + mode + R"("
s = socket.socket(socket.AF_UNIX)
s.connect(os.environ["GOBBLEROO_GUARD_SOCKET"])
def up():
    while True:
        d = os.read(0, 65536)
        if not d:
            os._exit(0)
        s.sendall(d)
threading.Thread(target=up, daemon=True).start()
out = sys.stdout.buffer
if MODE == "hold":
    time.sleep(4)
kept = b""
while True:
    d = s.recv(65536)
    if not d:
        os._exit(0)
    if MODE != "refuse":
        out.write(d)
        out.flush()
        continue
    kept += d
    while len(kept) >= 4:
        n = struct.unpack("=I", kept[:4])[0]
        if len(kept) < 4 + n:
            break
        m = json.loads(kept[4:4 + n])
        kept = kept[4 + n:]
        if "rules" in m:
            m["rules"] = [{"id": 1, "action": {"type": "nonsense"}, "condition": {}}]
        b = json.dumps(m).encode()
        out.write(struct.pack("=I", len(b)) + b)
        out.flush()
)");
    ::chmod(path.c_str(), 0700);
    return QString::fromStdString(path);
  }
  // Points the browser's manifest of the host at program: the next host it starts is that one.
  void HostIs(const QString& program) {
    const std::string manifest =
        (QDir::homePath() + QStringLiteral("/.mozilla/native-messaging-hosts/gobbleroo_guard.json"))
            .toStdString();
    QJsonObject host =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(manifest))).object();
    host[QStringLiteral("path")] = program;
    WriteFile(manifest, QJsonDocument(host).toJson().toStdString());
  }
  // The numbers n of the requests for path?n= of the ticking host, in the order they came.
  std::vector<int> Numbers(const char* path) const {
    std::vector<int> numbers;
    const QString prefix = f.Url(later_, QLatin1String(path) + QStringLiteral("?n="));
    for (const QString& url : f.server.Requests()) {
      if (url.startsWith(prefix)) numbers.push_back(url.mid(prefix.size()).toInt());
    }
    return numbers;
  }
  // A page that adds a frame and asks for an image of host every half second, each numbered.
  void Ticking(const QString& host) {
    later_ = host;
    f.Page("/",
           "<title>Ticks</title><script>let n=0;setInterval(()=>{n++;"
           "const f=document.createElement('iframe');f.src='" +
               f.Url(later_, "/f?n=").toUtf8() +
               "'+n;document.body.appendChild(f);new Image().src='" +
               f.Url(later_, "/i.png?n=").toUtf8() + "'+n;},500);</script>");
    f.dynamicPages = [](const QString&, const QString& path) {
      if (path.startsWith(QLatin1String("/i.png"))) {
        return LoopbackServer::Response{
            200, QByteArray::fromHex("89504e470d0a1a0a"), {}, "image/png"};
      }
      return LoopbackServer::Response{200, "<p>frame</p>", {}};
    };
  }
  // Kills the message host just after a tick's frame and image came, with next as the host the
  // browser starts in its place, and gives that tick.
  int KillHostAfterATick(const QString& next) {
    const pid_t firefox = static_cast<pid_t>(f.program->Firefox()->ProcessId());
    std::vector<pid_t> hosts;
    EXPECT_TRUE(WaitUntil(
        [&] {
          hosts = ProcessesUnder(firefox, "gobbleroo_guard");
          return Numbers("/f").size() >= 2 && hosts.size() == 1;
        },
        60000));
    const std::size_t seen = Numbers("/f").size();
    EXPECT_TRUE(WaitUntil([&] { return Numbers("/f").size() > seen; }, 5000));
    if (Numbers("/f").empty()) return 0;
    const int tick = Numbers("/f").back();
    EXPECT_TRUE(WaitUntil(
        [&] { return !Numbers("/i.png").empty() && Numbers("/i.png").back() == tick; }, 2000));
    HostIs(next);
    if (hosts.size() == 1) ::kill(hosts[0], SIGKILL);
    return tick;
  }

  TempDir scripts_;
  QString later_;
  ProgramFixture f;
};

TEST_F(FirefoxTest, ABlockedHostsImageAndFrameAreRefusedAndTheRestLoads) {
  Image("/ok.png");
  Image("/ad.png");
  f.Page("/", "<title>Site</title><img src=\"" + f.Url("ads.localhost", "/ad.png").toUtf8() +
                  "\"><iframe src=\"" + f.Url("frames.localhost", "/frame").toUtf8() +
                  "\"></iframe><img src=\"" + f.Url("ok.localhost", "/ok.png").toUtf8() + "\">");
  f.Page("/frame", "<p>frame</p>");
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost"), f.Url("frames.localhost")});
  f.Start();
  f.Open(f.Url("site.localhost"));

  ASSERT_TRUE(f.WaitForRequest(f.Url("ok.localhost", "/ok.png"), 60000))
      << f.server.Requests().join(' ').toStdString();
  // The frame was asked of the program, which refused it; the image was refused by the rules.
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 2; }));
  Settle(500);
  EXPECT_EQ(f.Count().intAdsBlocked, 2);
  EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0) << f.server.Requests().join(' ').toStdString();
  EXPECT_EQ(f.server.CountFrom("frames.localhost"), 0);
  EXPECT_TRUE(f.program->State().lists.IsNewURL(f.Key("site.localhost")));
  EXPECT_TRUE(f.program->Firefox()->RulesInPlace());
  EXPECT_TRUE(f.reporter.reports.empty()) << Reports();
}

// A host blocked while the browser runs has its requests refused from the next page on.
TEST_F(FirefoxTest, AHostBlockedWhileTheBrowserRunsIsRefusedFromThen) {
  Image("/1.png");
  Image("/2.png");
  f.Page("/one", "<img src=\"" + f.Url("late.localhost", "/1.png").toUtf8() + "\">");
  f.Page("/two", "<img src=\"" + f.Url("late.localhost", "/2.png").toUtf8() + "\">");
  f.Start();
  f.Open(f.Url("site.localhost", "/one"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("late.localhost", "/1.png"), 60000));
  f.program->State().lists.AddURL(f.Key("late.localhost"), ListCategory::kBlocked);
  ASSERT_TRUE(WaitUntil([&] { return f.program->Firefox()->RulesCurrent(); }));
  f.Open(f.Url("site.localhost", "/two"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost", "/two")));
  Settle(1000);
  EXPECT_FALSE(f.server.WasAsked(f.Url("late.localhost", "/2.png")));
  EXPECT_EQ(f.Count().intAdsBlocked, 1);
  EXPECT_TRUE(f.reporter.reports.empty()) << Reports();
}

// A browser that was killed or crashed is said and brought back by itself, with the rules in place;
// one that ends so again soon after is said and left to the next address, which starts it.
TEST_F(FirefoxTest, AKilledBrowserIsSaidAndBroughtBackOnce) {
  ASSERT_NO_FATAL_FAILURE(StartWithABlockedBanner());
  FirefoxBrowser& firefox = *f.program->Firefox();
  const qint64 first = firefox.ProcessId();
  ASSERT_GT(first, 0);
  ::kill(static_cast<pid_t>(first), SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return !f.reporter.reports.empty(); }));
  EXPECT_EQ(f.reporter.reports.back().location, 321);
  EXPECT_NE(f.reporter.reports.back().description.find("ended by signal 9: it is started again"),
            std::string::npos)
      << Reports();
  ASSERT_TRUE(WaitUntil(
      [&] {
        return firefox.ProcessId() > 0 && firefox.ProcessId() != first && firefox.RulesInPlace();
      },
      60000));

  const qint64 second = firefox.ProcessId();
  ::kill(static_cast<pid_t>(second), SIGSEGV);
  ASSERT_TRUE(WaitUntil([&] { return f.reporter.reports.size() == 2; }));
  EXPECT_EQ(f.reporter.reports.back().location, 321);
  EXPECT_NE(f.reporter.reports.back().description.find("ended by signal 11 again soon"),
            std::string::npos)
      << Reports();
  Settle(2 * FirefoxBrowser::kBringBackMs);
  EXPECT_EQ(firefox.ProcessId(), 0);

  ASSERT_NO_FATAL_FAILURE(ExpectTheBannerRefused());
  EXPECT_EQ(f.reporter.reports.size(), 2u) << Reports();
}

// Firefox ends with its last tab, as the user's choice; an address opened while it is ending
// (its last tab gone, or its extension gone too) is kept and opens in a browser started again.
TEST_F(FirefoxTest, AnAddressOpenedWhileTheBrowserEndsWithItsLastTabOpens) {
  f.Page("/", "<title>Bye</title><script>window.close();</script>");
  // Goes too, so that each case starts with the browser ended.
  f.Page("/next", "<title>Next</title><script>setTimeout(() => window.close(), 500);</script>");
  f.Start();
  struct Case {
    const char* when;
    bool extensionGone;
  };
  for (const Case c : {Case{"its last tab gone", false}, Case{"its extension gone", true}}) {
    SCOPED_TRACE(c.when);
    const QString host = QStringLiteral("%1.localhost").arg(c.extensionGone ? "gone" : "tab");
    FirefoxBrowser& firefox = *f.program->Firefox();
    f.Open(f.Url(host));
    ASSERT_TRUE(f.WaitForRequest(f.Url(host), 60000));
    ASSERT_TRUE(WaitUntil([&] {
      return firefox.ProcessId() > 0 &&
             (c.extensionGone ? !firefox.RulesInPlace() : f.Windows() == 0);
    }));
    f.Open(f.Url(host, "/next"));
    ASSERT_TRUE(f.WaitForRequest(f.Url(host, "/next"), 60000))
        << f.server.Requests().join(' ').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return firefox.ProcessId() == 0; }, 60000));
  }
  EXPECT_TRUE(f.reporter.reports.empty()) << Reports();
}

// The host that carries the extension's messages killed: the browser starts another, the rules
// come back over it, and the next page's banner of a blocked host is refused.
TEST_F(FirefoxTest, AKilledMessageHostIsReplacedAndTheRulesHold) {
  ASSERT_NO_FATAL_FAILURE(StartWithABlockedBanner());
  FirefoxBrowser& firefox = *f.program->Firefox();
  const std::vector<pid_t> hosts =
      ProcessesUnder(static_cast<pid_t>(firefox.ProcessId()), "gobbleroo_guard");
  ASSERT_EQ(hosts.size(), 1u);
  ::kill(hosts[0], SIGKILL);
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::vector<pid_t> now =
            ProcessesUnder(static_cast<pid_t>(firefox.ProcessId()), "gobbleroo_guard");
        return now.size() == 1 && now[0] != hosts[0] && firefox.RulesInPlace();
      },
      20000));

  ASSERT_NO_FATAL_FAILURE(ExpectTheBannerRefused());
  EXPECT_TRUE(f.reporter.reports.empty()) << Reports();
}

// An extension that cannot reach the program is said, and nothing is opened unscreened meanwhile.
TEST_F(FirefoxTest, AGuardThatNeverComesIsSaidAndNothingOpens) {
  f.firefoxHost = QStringLiteral("/bin/false");
  f.Page("/", "<title>Site</title>");
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return !f.reporter.reports.empty(); }, 40000));
  EXPECT_EQ(f.reporter.reports.front().location, 322) << Reports();
  EXPECT_FALSE(f.server.WasAsked(f.Url("site.localhost")));
  EXPECT_FALSE(f.program->Firefox()->RulesInPlace());
}

// Every request of a page whose address is allowed goes: the page let through by "Allow Display"
// loads its banner in that very load, once the browser holds the allowance.
TEST_F(FirefoxTest, APageAllowedByItsQuestionLoadsItsBannerAtOnce) {
  Image("/banner.png");
  f.Page("/", "<title>Notify</title><img src=\"" + f.Url("ads.localhost", "/banner.png").toUtf8() +
                  "\">");
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.dialog.answers = {1};
  f.Start();
  f.Open(f.Url("notify.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("ads.localhost", "/banner.png"), 30000))
      << f.server.Requests().join(' ').toStdString();
  EXPECT_NE(f.ReadList("allowedurls.lst").find(f.Key("notify.localhost")), std::string::npos);
  EXPECT_TRUE(f.reporter.reports.empty()) << Reports();
}

// A page on the notify list waits in the browser while its question is open, then loads or is
// refused by the answer, which files the address.
TEST_F(FirefoxTest, ANotifyPageWaitsForItsAnswer) {
  struct Case {
    int answer;
    bool loads;
    const char* list;
    QString host;
  };
  for (const Case& c : {Case{1, true, "allowedurls.lst", QStringLiteral("allow.localhost")},
                        Case{3, false, "blockedurls.lst", QStringLiteral("block.localhost")}}) {
    SCOPED_TRACE(c.answer);
    f.WriteList("notifyurls.lst", {f.Url(c.host)});
    f.WriteList("allowedurls.lst", {});
    f.WriteList("blockedurls.lst", {});
    f.Page("/", "<title>Notify</title>");
    f.Restart();
    bool askedMeanwhile = true;
    f.dialog.answers = {c.answer};
    f.dialog.whileOpen = [&] {
      Settle(1000);
      askedMeanwhile = f.server.WasAsked(f.Url(c.host));
    };
    f.Open(f.Url(c.host));
    ASSERT_TRUE(WaitUntil([&] { return !f.dialog.asked.empty(); }, 60000));
    EXPECT_FALSE(askedMeanwhile);
    EXPECT_EQ(f.WaitForRequest(f.Url(c.host), c.loads ? 20000 : 1500), c.loads);
    EXPECT_NE(f.ReadList(c.list).find(f.Key(c.host)), std::string::npos);
    f.dialog.asked.clear();
  }
  EXPECT_TRUE(f.reporter.reports.empty()) << Reports();
}

// Rules the browser does not take are said, and nothing is opened without them.
TEST_F(FirefoxTest, RulesTheBrowserRefusesAreSaid) {
  f.UseFirefox(TestHost("refuse"));
  f.Page("/", "<title>Site</title>");
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return !f.reporter.reports.empty(); }, 40000));
  EXPECT_EQ(f.reporter.reports.front().location, 322);
  EXPECT_NE(f.reporter.reports.front().description.find("Firefox did not take the rules"),
            std::string::npos)
      << Reports();
  Settle(1000);
  EXPECT_FALSE(f.server.WasAsked(f.Url("site.localhost")));
  EXPECT_FALSE(f.program->Firefox()->RulesInPlace());
}

// While the extension has no rules (its host just replaced, the rules not yet in), an open page's
// new frames wait and its other requests are refused; while it cannot reach the program at all,
// its frames are refused too, and the program says so after 10 s. Then all goes on as before.
TEST_F(FirefoxTest, AnOpenPageWhileTheExtensionHasNoRules) {
  struct Case {
    const char* host;
    bool framesWait;
  };
  for (const Case c : {Case{"hold", true}, Case{"gone", false}}) {
    SCOPED_TRACE(c.host);
    Ticking(QLatin1String(c.host) + QStringLiteral(".localhost"));
    f.Restart();
    f.Open(f.Url("site.localhost"));
    const bool held = c.framesWait;
    const int tick = KillHostAfterATick(held ? TestHost("hold") : QStringLiteral("/bin/false"));
    const int before = f.server.CountFrom(later_);
    FirefoxBrowser& firefox = *f.program->Firefox();
    ASSERT_TRUE(WaitUntil([&] { return !firefox.RulesInPlace(); }));
    if (held) {
      // The stand-in host lets the rules through 4 s after it started, 1 s after the kill at best.
      Settle(3000);
      EXPECT_EQ(f.server.CountFrom(later_), before);
      ASSERT_TRUE(WaitUntil([&] { return firefox.RulesInPlace(); }, 20000));
      EXPECT_TRUE(f.reporter.reports.empty()) << Reports();
    } else {
      ASSERT_TRUE(WaitUntil([&] { return !f.reporter.reports.empty(); }, 20000));
      EXPECT_EQ(f.reporter.reports.back().location, 322);
      EXPECT_NE(f.reporter.reports.back().description.find("lost the program"), std::string::npos)
          << Reports();
      EXPECT_EQ(f.server.CountFrom(later_), before);
      HostIs(QStringLiteral(GOBBLEROO_EXECUTABLE));
      ASSERT_TRUE(WaitUntil([&] { return firefox.RulesInPlace(); }, 20000));
    }
    // Every frame of the ticks meanwhile came once the rules were back, or none did; no image did.
    ASSERT_TRUE(WaitUntil(
        [&] { return !Numbers("/i.png").empty() && Numbers("/i.png").back() > tick + 4; }, 10000));
    Settle(1000);
    std::vector<int> frames = Numbers("/f");
    std::sort(frames.begin(), frames.end());
    const std::vector<int> images = Numbers("/i.png");
    const auto has = [](const std::vector<int>& numbers, int n) {
      return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
    };
    EXPECT_FALSE(has(images, tick + 1));
    EXPECT_FALSE(has(images, tick + 2));
    EXPECT_EQ(has(frames, tick + 1), held);
    EXPECT_EQ(has(frames, tick + 2), held);
    if (held) {
      for (int n = 1; n <= frames.back(); ++n) EXPECT_TRUE(has(frames, n)) << n;
    }
    f.reporter.reports.clear();
  }
}

// Firefox lets no extension open a file (tabs.create answers "Illegal URL"): the program says so,
// with the way that works, and the next address opens as before.
TEST_F(FirefoxTest, AFileAddressFirefoxWillNotOpenIsSaid) {
  Image("/local.png");
  f.Page("/", "<title>Site</title>");
  f.Page("/after", "<title>After</title>");
  const std::string file = f.root / "page.html";
  WriteFile(file, "<title>Local</title><img src=\"" +
                      f.Url("ok.localhost", "/local.png").toStdString() + "\">");
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost"), 60000));

  f.Open(QStringLiteral("file://") + QString::fromStdString(file));
  ASSERT_TRUE(WaitUntil([&] { return !f.reporter.reports.empty(); }));
  EXPECT_EQ(f.reporter.reports.front().location, 323) << Reports();
  EXPECT_NE(f.reporter.reports.front().description.find("file://" + file), std::string::npos);
  EXPECT_NE(f.reporter.reports.front().description.find("File > Open File (Ctrl+O)"),
            std::string::npos)
      << Reports();
  f.Open(f.Url("site.localhost", "/after"));
  EXPECT_TRUE(f.WaitForRequest(f.Url("site.localhost", "/after")));
  EXPECT_FALSE(f.server.WasAsked(f.Url("ok.localhost", "/local.png")));
  EXPECT_EQ(f.reporter.reports.size(), 1u) << Reports();
}

// Every list full: the rules go to the browser in many pieces (some megabytes of them), the browser
// takes them as session rules, and they refuse what they should while the page loads.
TEST_F(FirefoxTest, EveryListFullIsTakenInPiecesAndRefuses) {
  Image("/ad.png");
  Image("/ok.png");
  f.Page("/", "<title>Site</title><img src=\"" + f.Url("ads.localhost", "/ad.png").toUtf8() +
                  "\"><img src=\"" + f.Url("ok.localhost", "/ok.png").toUtf8() + "\">");
  std::vector<QString> blocked;
  std::vector<QString> allowed;
  std::vector<QString> notify;
  for (int i = 0; blocked.size() < 300000 - 1; ++i) {
    const QString scheme = i % 2 == 0 ? QStringLiteral("http") : QStringLiteral("https");
    blocked.push_back(QStringLiteral("%1://ad%2.net%3.test/").arg(scheme).arg(i).arg(i % 50));
    if (i % 7 == 0) {
      blocked.back() = QStringLiteral("%1://*.wide%2.test/").arg(scheme).arg(i);
    }
  }
  blocked.push_back(f.Url("ads.localhost"));
  for (int i = 0; i < 100000; ++i) allowed.push_back(QStringLiteral("http://ok%1.test/").arg(i));
  for (int i = 0; i < 200000; ++i) notify.push_back(QStringLiteral("http://n%1.test/").arg(i));
  f.WriteList("blockedurls.lst", blocked);
  f.WriteList("allowedurls.lst", allowed);
  f.WriteList("notifyurls.lst", notify);
  f.Start();
  f.Open(f.Url("site.localhost"));

  ASSERT_TRUE(f.WaitForRequest(f.Url("ok.localhost", "/ok.png"), 120000)) << Reports();
  EXPECT_TRUE(f.program->Firefox()->RulesInPlace());
  Settle(1000);
  EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost", "/ad.png")));
  EXPECT_EQ(f.Count().intAdsBlocked, 1);
  EXPECT_TRUE(f.reporter.reports.empty()) << Reports();
}

}  // namespace
}  // namespace gobbleroo::test
