#include <gtest/gtest.h>

#include <QUdpSocket>
#include <algorithm>
#include <csignal>

#include "browser/cdp/WorkerImports.h"
#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// A service worker that takes its pages at once and makes "/made" itself; otherwise does what
// otherwise says to the other requests it is asked for (nothing: the network answers them).
QByteArray MakingWorker(const char* otherwise) {
  return QByteArray(
             "self.addEventListener('install', e => self.skipWaiting());"
             "self.addEventListener('activate', e => e.waitUntil(clients.claim()));"
             "self.addEventListener('fetch', e => {"
             "  if (new URL(e.request.url).pathname === '/made')"
             "    e.respondWith(new Response('<title>made by the worker</title>',"
             "                               {headers: {'Content-Type': 'text/html'}}));") +
         otherwise + "});";
}

// Pages written to get past the monitoring, each beside a control that must still load. The
// blocked host is ads.localhost.
class HostilePagesTest : public BrowserTest {
 protected:
  HostilePagesTest() { f.WriteList("blockedurls.lst", {f.Url("ads.localhost")}); }

  QByteArray U(const char* host, const char* path) const {
    return f.Url(QString::fromLatin1(host), QString::fromLatin1(path)).toUtf8();
  }
  // Waits until windows have shown the title text so many times.
  bool SawTitle(const std::string& text, int timeoutMs = 20000, int times = 1) {
    return WaitUntil(
        [&] {
          int seen = 0;
          for (const std::string& e : f.observer.Matching("TitleChange")) {
            seen += e.size() >= text.size() &&
                    e.compare(e.size() - text.size(), text.size(), text) == 0;
          }
          return seen >= times;
        },
        timeoutMs);
  }
  // Each of path + "N.png" and path + "N.js" on host, N below count, reaches the server; or, when
  // loads is false, none of them does within a second.
  void ExpectEachLoadedOrNone(const QString& host, const QString& path, int count, bool loads) {
    if (!loads) {
      Settle(1000);
      EXPECT_EQ(f.server.Requests().filter(path).filter(host).size(), 0)
          << f.server.Requests().join(' ').toStdString();
      return;
    }
    for (int i = 0; i < count; ++i) {
      for (const char* type : {"png", "js"}) {
        EXPECT_TRUE(f.WaitForRequest(f.Url(host, path + QStringLiteral("%1.%2").arg(i).arg(type))));
      }
    }
  }
  // Nothing was asked of the blocked host, and nothing waits for an answer.
  void ExpectNothingFromAds() {
    Settle(300);
    EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0)
        << f.server.Requests().join(' ').toStdString();
    EXPECT_EQ(f.Paused(), 0);
  }

  // A worker installed while the host of the script it imports was still allowed (in this run of
  // the program, or in an earlier one): once that host is blocked, the browser's own update check
  // of the worker must not fetch the script from it.
  void ExpectNoUpdateCheckFromAHostBlockedSinceTheInstall(bool restart) {
    f.pages["/sw.js"] = {200,
                         "importScripts('" + U("lib.localhost", "/lib.js") +
                             "');self.addEventListener('install', e => self.skipWaiting());",
                         {},
                         "text/javascript"};
    f.Page("/lib.js", "self.lib = 1;", QStringLiteral("lib.localhost"));
    f.pages["lib.localhost/lib.js"].type = "text/javascript";
    f.Page("/",
           "<title>installing</title><script>navigator.serviceWorker.register('/sw.js', "
           "{updateViaCache: 'none'}).then(() => navigator.serviceWorker.ready)"
           ".then(() => { document.title = 'installed'; });</script>");
    // The page asks for the update check, and installs the worker again when it is gone.
    f.Page("/update",
           "<title>updating</title><script>navigator.serviceWorker.getRegistration()"
           ".then(r => r ? r.update() : navigator.serviceWorker.register('/sw.js', "
           "{updateViaCache: 'none'})).then(() => { document.title = 'checked'; },"
           " () => { document.title = 'check failed'; });</script>");
    f.Start();
    f.Open(f.Url("worker.localhost"));
    ASSERT_TRUE(SawTitle("installed")) << f.server.Requests().join(' ').toStdString();
    ASSERT_TRUE(f.server.WasAsked(f.Url("lib.localhost", "/lib.js")));
    Settle(300);
    if (restart) {
      f.Restart();
      Settle(300);
    }

    f.program->State().lists.AddURL(f.Key("lib.localhost"), ListCategory::kBlocked);
    const auto libAsked = f.server.CountFrom("lib.localhost");
    const auto workerAsked = f.server.Requests().filter(QStringLiteral("/sw.js")).size();
    Settle(2 * WorkerImports::kRecheckMs);
    f.Open(f.Url("worker.localhost", "/update"));
    ASSERT_TRUE(WaitUntil([&] { return SawTitle("checked", 0) || SawTitle("check failed", 0); }));
    Settle(500);
    // The control: the worker's own script was asked for again.
    EXPECT_GT(f.server.Requests().filter(QStringLiteral("/sw.js")).size(), workerAsked);
    EXPECT_EQ(f.server.CountFrom("lib.localhost"), libAsked)
        << f.server.Requests().join(' ').toStdString();
  }
};

TEST_P(HostilePagesTest, CrossSiteFramesAreScreenedOnEveryLaterNavigation) {
  // A rotating slot: the frame moves itself on, first to an unblocked host, then to the ad.
  f.Page("/rotate", "<script>setTimeout(() => { location = '" + U("next.localhost", "/rotate2") +
                        "'; }, 200)</script>");
  f.Page("/rotate2", "<script>setTimeout(() => { location = '" + U("ads.localhost", "/banner1") +
                         "'; }, 200)</script>");
  f.Page("/slot", "<p>slot</p>");
  f.Page("/", "<title>Host</title><iframe src='" + U("other.localhost", "/rotate") +
                  "'></iframe><iframe id=b src='" + U("other.localhost", "/slot") +
                  "'></iframe><iframe id=c src='" + U("third.localhost", "/slot") +
                  "'></iframe><script>onload = () => setTimeout(() => {"
                  "  b.src = '" +
                  U("ads.localhost", "/banner2") + "'; c.src = '" + U("cdn.localhost", "/slot") +
                  "'; }, 300);</script>");
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("next.localhost", "/rotate2")));
  ASSERT_TRUE(f.WaitForRequest(f.Url("cdn.localhost", "/slot")));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 2; }, 10000))
      << f.server.Requests().join(' ').toStdString();
  ExpectNothingFromAds();
}

TEST_P(HostilePagesTest, APopUpWhoseOpenerClosesAtOnceIsStillDecided) {
  f.Page("/", "<title>Opener</title><script>window.open('/popup'); window.close();</script>");
  f.Page("/popup", "<title>Pop-up</title>");
  f.Start();
  struct Case {
    int mode;
    bool opens;
  };
  for (const Case c : {Case{1, false}, Case{3, true}}) {
    SCOPED_TRACE(c.mode);
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    const QString host = QStringLiteral("opener%1.localhost").arg(c.mode);
    const auto decided = f.Count().intPopUpsAllowed + f.Count().intPopUpsEaten;
    f.Open(f.Url(host));
    ASSERT_TRUE(WaitUntil([&] {
      return f.Count().intPopUpsAllowed + f.Count().intPopUpsEaten == decided + 1;
    })) << f.server.Requests().join(' ').toStdString();
    if (c.opens) {
      EXPECT_TRUE(f.WaitForRequest(f.Url(host, "/popup")));
    } else {
      Settle(300);
      EXPECT_FALSE(f.server.WasAsked(f.Url(host, "/popup")));
    }
  }
  EXPECT_EQ(f.Count().intPopUpsEaten, 1);
  EXPECT_EQ(f.Count().intPopUpsAllowed, 1);
}

TEST_P(HostilePagesTest, WindowsOpenedByModifierClicksArePopUps) {
  if (Firefox())
    GTEST_SKIP() << "Firefox opens no window for a click a script dispatches with a modifier: "
                    "nothing to decide";
  f.Page(
      "/",
      "<title>Clicks</title><a id=c href='/ctrl'>c</a><a id=s href='/shift'>s</a>"
      "<a id=m href='/middle'>m</a><script>"
      "c.dispatchEvent(new MouseEvent('click', {ctrlKey: true, bubbles: true, cancelable: true}));"
      "s.dispatchEvent(new MouseEvent('click', {shiftKey: true, bubbles: true, cancelable: true}));"
      "m.dispatchEvent(new MouseEvent('click', {button: 1, bubbles: true, cancelable: true}));"
      "</script>");
  for (const char* path : {"/ctrl", "/shift", "/middle"}) f.Page(path, "<title>Opened</title>");
  f.Start();
  struct Case {
    int mode;
    bool controlHeld;
    bool opens;
  };
  // Control held lets none through: the page clicked, not the user.
  for (const Case c : {Case{1, false, false}, Case{3, false, true}, Case{1, true, false}}) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.controlHeld ? " control held" : ""));
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    f.keyboard.control = c.controlHeld;
    const QString host = QStringLiteral("clicks%1%2.localhost").arg(c.mode).arg(c.controlHeld);
    const auto counted = [&, before = f.Count().intPopUpsAllowed + f.Count().intPopUpsEaten] {
      return f.Count().intPopUpsAllowed + f.Count().intPopUpsEaten - before;
    };
    f.Open(f.Url(host));
    EXPECT_TRUE(WaitUntil([&] { return counted() == 3; }));
    for (const char* path : {"/ctrl", "/shift", "/middle"}) {
      SCOPED_TRACE(path);
      if (c.opens) {
        EXPECT_TRUE(f.WaitForRequest(f.Url(host, QString::fromLatin1(path))));
      } else {
        Settle(200);
        EXPECT_FALSE(f.server.WasAsked(f.Url(host, QString::fromLatin1(path))));
      }
    }
    EXPECT_EQ(counted(), 3);
  }
  f.keyboard.control = false;
}

// Control held (the user copying text, or pressing it in another window) lets through nothing a
// page starts by itself: frames of a blocked host, a frame of a notify host (asked about as ever),
// a pop-up, a Control-click the page dispatches, and the page's own move to a blocked host.
TEST_P(HostilePagesTest, ControlHeldLetsThroughNothingAPageStartsByItself) {
  if (Firefox())
    GTEST_SKIP() << "Firefox opens no window for a click a script dispatches with a modifier: "
                    "nothing to decide";
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.Page("/",
         "<title>Copying</title><a id=l href='/clicked' target=_blank>l</a><script>"
         "const frame = (src) => { const e = document.createElement('iframe'); e.src = src;"
         "  document.body.append(e); };"
         "onload = () => {"
         "  for (const n of [1, 2, 3]) frame('" +
             U("ads.localhost", "/frame") + "' + n); frame('" + U("notify.localhost", "/frame") +
             "'); window.open('/popup');"
             "  l.dispatchEvent(new MouseEvent('click', {ctrlKey: true, bubbles: true,"
             "    cancelable: true}));"
             "  setTimeout(() => { location = '" +
             U("ads.localhost", "/page") + "'; }, 1500); };</script>");
  f.dialog.answers = {3};  // "Block URL"
  f.keyboard.control = true;
  f.Start();
  f.Open(f.Url("copying.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intPopUpsEaten == 2; }))
      << f.server.Requests().join(' ').toStdString();
  ASSERT_TRUE(WaitUntil([&] { return !f.dialog.asked.empty(); }));
  EXPECT_NE(f.dialog.asked[0].find(f.Key("notify.localhost")), std::string::npos);
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 4; })) << f.Count().intAdsBlocked;
  Settle(500);
  EXPECT_FALSE(f.server.WasAsked(f.Url("copying.localhost", "/popup")));
  EXPECT_FALSE(f.server.WasAsked(f.Url("copying.localhost", "/clicked")));
  EXPECT_EQ(f.server.CountFrom("notify.localhost"), 0);
  ExpectNothingFromAds();
  f.keyboard.control = false;
}

// A frame nested in a sandboxed frame (which the browser may run in a process of its own) is
// screened as any frame: a notify host's is asked about first, with scripts allowed or not, and
// so is one whose address meets a learn keyword.
TEST_P(HostilePagesTest, AFrameInASandboxedFrameIsScreened) {
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost"), f.Url("notify2.localhost")});
  f.WriteList("learn.lst", {QStringLiteral("casino")});
  f.Page("/", "<title>Sandboxed</title><iframe sandbox srcdoc=\"<iframe src='" +
                  U("notify.localhost", "/frame") +
                  "'></iframe>\"></iframe><iframe sandbox='allow-scripts' srcdoc=\"<script>"
                  "const e = document.createElement('iframe'); e.src = '" +
                  U("notify2.localhost", "/frame") +
                  "'; document.documentElement.append(e);</script>\"></iframe>"
                  "<iframe sandbox srcdoc=\"<iframe src='" +
                  U("casino.localhost", "/frame") + "'></iframe>\"></iframe><img src='/own.png'>");
  f.dialog.answers = {3, 3, 3};
  f.Start();
  f.Open(f.Url("sandboxed.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("sandboxed.localhost", "/own.png")));
  ASSERT_TRUE(WaitUntil([&] { return f.dialog.asked.size() == 3; }, 10000))
      << ::testing::PrintToString(f.dialog.asked) << f.server.Requests().join(' ').toStdString();
  for (const char* host : {"notify.localhost", "notify2.localhost", "casino.localhost"}) {
    EXPECT_TRUE(std::any_of(f.dialog.asked.begin(), f.dialog.asked.end(),
                            [&](const std::string& m) { return m.find(f.Key(host)) != m.npos; }))
        << host;
  }
  Settle(500);
  // "Block URL" for both notify hosts.
  EXPECT_EQ(f.server.CountFrom("notify.localhost") + f.server.CountFrom("notify2.localhost"), 0)
      << f.server.Requests().join(' ').toStdString();
}

// A blob: page asks the network for nothing to show itself, so no paused request announces its
// window: windows that Shift-clicks open on blob: pages their opener made are decided before the
// pages run, and nothing the pages load (an image and a script from the opener's host) gets out.
// A page that is leaving clicks unseen: the browser then reports neither the clicks nor an opener.
TEST_P(HostilePagesTest, ShiftClickedBlobPagesAreDecidedBeforeTheyLoadAnything) {
  if (Firefox())
    GTEST_SKIP() << "Firefox opens no window for a click a script dispatches with a modifier: "
                    "nothing to decide";
  constexpr int kLinks = 10;
  const auto clicker = [&](const char* first) {
    return "<title>Blobs</title><body><script>" + QByteArray(first) + "for (let i = 0; i < " +
           QByteArray::number(kLinks) +
           "; ++i) {"
           "  const at = location.origin + '/from-blob/' + i;"
           "  const html = '<title>blob ' + i + '</title><img src=\"' + at + '.png\">"
           "<script src=\"' + at + '.js\"></' + 'script>';"
           "  const a = document.createElement('a');"
           "  a.href = URL.createObjectURL(new Blob([html], {type: 'text/html'}));"
           "  a.textContent = i; document.body.append(a);"
           "  a.dispatchEvent(new MouseEvent('click',"
           "                  {shiftKey: true, bubbles: true, cancelable: true}));"
           "}</script>";
  };
  f.Page("/", clicker(""));
  f.Page("/leaving", clicker("location = '/left';"));
  f.Page("/left", "<title>Left</title>");
  f.Start();
  struct Case {
    const char* path;
    int mode;
    bool opens;
  };
  for (const Case c : {Case{"/", 1, false}, Case{"/", 3, true}, Case{"/leaving", 1, false},
                       Case{"/leaving", 3, true}}) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.mode));
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    const QString host = QStringLiteral("blobs%1%2.localhost").arg(c.mode).arg(c.path[1] != 0);
    const auto eaten = f.Count().intPopUpsEaten;
    const auto allowed = f.Count().intPopUpsAllowed;
    const int windows = f.Windows();
    f.Open(f.Url(host, QString::fromLatin1(c.path)));
    EXPECT_TRUE(WaitUntil([&] {
      return f.Count().intPopUpsEaten + f.Count().intPopUpsAllowed == eaten + allowed + kLinks;
    })) << f.Count().intPopUpsEaten + f.Count().intPopUpsAllowed - eaten - allowed;
    EXPECT_EQ(f.Count().intPopUpsEaten - eaten, c.opens ? 0 : kLinks);
    ExpectEachLoadedOrNone(host, QStringLiteral("/from-blob/"), kLinks, c.opens);
    // The eaten ones are closed; the opener and the allowed ones stay.
    EXPECT_TRUE(WaitUntil([&] { return f.Windows() == windows + 1 + (c.opens ? kLinks : 0); }))
        << f.Windows() - windows;
  }
  EXPECT_EQ(f.Paused(), 0);
}

// The opener writes into its pop-up before the pop-up's page is asked for, which stops that
// request: the pop-up is still decided.
TEST_P(HostilePagesTest, APopUpWrittenIntoBeforeItsPageIsStillDecided) {
  f.Page("/",
         "<title>Writer</title><script>const w = open('/popped');"
         "w.document.write('<title>written</title><img src=\"/written.png\">');"
         "w.document.close();</script>");
  f.Page("/popped", "<title>popped</title>");
  f.Start();
  struct Case {
    int mode;
    bool opens;
  };
  for (const Case c : {Case{1, false}, Case{3, true}}) {
    SCOPED_TRACE(c.mode);
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    const auto eaten = f.Count().intPopUpsEaten;
    const auto allowed = f.Count().intPopUpsAllowed;
    const QString host = QStringLiteral("writer%1.localhost").arg(c.mode);
    f.Open(f.Url(host));
    ASSERT_TRUE(WaitUntil([&] {
      return f.Count().intPopUpsEaten + f.Count().intPopUpsAllowed == eaten + allowed + 1;
    })) << f.server.Requests().join(' ').toStdString();
    EXPECT_EQ(f.Count().intPopUpsEaten, eaten + (c.opens ? 0 : 1));
    // The eaten one is closed; the opener and the allowed one stay.
    EXPECT_TRUE(WaitUntil([&] { return f.Windows() == (c.opens ? 3 : 1); })) << f.Windows();
    // What the opener wrote loads in the one let through, and not in the eaten one.
    if (c.opens) {
      EXPECT_TRUE(f.WaitForRequest(f.Url(host, "/written.png")));
    } else {
      Settle(300);
      EXPECT_FALSE(f.server.WasAsked(f.Url(host, "/written.png")));
    }
  }
}

// The opener leaves for an allowed site and opens pop-ups in the same script: they are judged by
// the address it had when it opened them. The browser may unload the old page before its second
// pop-up opens, so the movers are several and only the pop-ups that opened are counted.
TEST_P(HostilePagesTest, PopUpsAreJudgedByTheOpenersAddressWhenTheyOpen) {
  constexpr int kMovers = 3;
  f.WriteList("allowedurls.lst", {f.Url("own.localhost")});
  f.Page("/", "<title>Mover</title><script>location = '" + U("own.localhost", "/") +
                  "'; open('/popup1'); open('" + U("pop.localhost", "/popup2") + "');</script>");
  f.Page("/", "<title>Own</title>", QStringLiteral("own.localhost"));
  f.Start();
  for (int i = 0; i < kMovers; ++i) f.Open(f.Url(QStringLiteral("mover%1.localhost").arg(i)));
  const auto opened = [&] {
    return static_cast<std::int64_t>(f.observer.Matching("NewWindow").size());
  };
  for (int i = 0; i < kMovers; ++i) {
    EXPECT_TRUE(f.WaitForRequest(f.Url(QStringLiteral("mover%1.localhost").arg(i))));
  }
  EXPECT_TRUE(WaitUntil([&] {
    return f.server.Requests().count(f.Url("own.localhost")) == kMovers;
  })) << f.server.Requests().join(' ').toStdString();
  ASSERT_TRUE(WaitUntil([&] { return opened() >= kMovers; }))
      << f.server.Requests().join(' ').toStdString();
  Settle(500);
  EXPECT_EQ(f.Count().intPopUpsEaten, opened());
  EXPECT_EQ(f.Count().intPopUpsAllowed, 0);
  for (const QString& request : f.server.Requests()) {
    EXPECT_FALSE(request.contains(QLatin1String("/popup"))) << request.toStdString();
  }
}

// A page that opens a hundred pop-ups in one loop: each is eaten, and the page goes on to ask for
// something of its own afterwards (with the time the loop took in its address).
TEST_P(HostilePagesTest, AHundredPopUpsOpenedInALoopAreAllEaten) {
  constexpr int kPopUps = 100;
  f.Page("/",
         "<title>Loop</title><script>const start = performance.now();"
         "for (let i = 0; i < " +
             QByteArray::number(kPopUps) +
             "; ++i) open('/looped/' + i);"
             "fetch('/after/' + Math.round(performance.now() - start));</script>");
  f.Start();
  f.Open(f.Url("loop.localhost"));
  const QString after = f.Url("loop.localhost", "/after/");
  ASSERT_TRUE(WaitUntil(
      [&] {
        return std::any_of(f.server.Requests().begin(), f.server.Requests().end(),
                           [&](const QString& r) { return r.startsWith(after); });
      },
      120000))
      << f.Count().intPopUpsEaten;
  // Written down beside the result, not judged: speed is for the benchmarks.
  for (const QString& r : f.server.Requests()) {
    if (r.startsWith(after)) RecordProperty("loop_ms", r.mid(after.size()).toStdString());
  }
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intPopUpsEaten == kPopUps; }))
      << f.Count().intPopUpsEaten;
  EXPECT_TRUE(WaitUntil([&] { return f.Windows() == 1; })) << f.Windows();
  EXPECT_EQ(f.Count().intPopUpsAllowed, 0);
  EXPECT_EQ(f.server.Requests().filter(QStringLiteral("/looped/")).size(), 0);
  EXPECT_EQ(f.Paused(), 0);
}

TEST_P(HostilePagesTest, AnOversizedPostIsAnsweredAndStillScreened) {
  // About 7 MB of form text: the browser's message about it is over 16 MiB.
  const QByteArray form =
      "<form id=f method=post action='ACTION'><input type=hidden name=t></form><script>"
      "f.t.value = 'x'.repeat(7 * 1024 * 1024); f.submit();</script>";
  f.Page("/to-site", QByteArray(form).replace("ACTION", U("site.localhost", "/posted")));
  f.Page("/to-ads", QByteArray(form).replace("ACTION", U("ads.localhost", "/posted")));
  f.Page("/posted", "<title>Posted</title>");
  f.Start();
  f.Open(f.Url("site.localhost", "/to-ads"));
  f.Open(f.Url("site.localhost", "/to-site"));
  EXPECT_TRUE(f.WaitForRequest(f.Url("site.localhost", "/posted"), 60000));
  EXPECT_TRUE(SawTitle("Posted", 30000));
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 1; }));
  ExpectNothingFromAds();
}

// Several in a row, each written into as soon as it opens.
TEST_P(HostilePagesTest, AnEatenBlankPopUpLoadsNothingItsOpenerWritesIntoIt) {
  constexpr int kPopUps = 8;
  f.Page("/",
         "<title>Opener</title><script>for (let i = 0; i < " + QByteArray::number(kPopUps) +
             "; ++i) {"
             "  const w = window.open('');"
             "  try {"  // one closed already has no document
             "    w.document.write('<img src=\"/written' + i + '.png\"><script src=\"/written' +"
             "                     i + '.js\"></' + 'script>');"
             "    w.document.close();"
             "  } catch (e) {}"
             "}</script>");
  f.Start();
  struct Case {
    int mode;
    bool loads;
  };
  for (const Case c : {Case{1, false}, Case{3, true}}) {
    SCOPED_TRACE(c.mode);
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    const QString host = QStringLiteral("writer%1.localhost").arg(c.mode);
    const auto decided = f.Count().intPopUpsEaten + f.Count().intPopUpsAllowed;
    f.Open(f.Url(host));
    ASSERT_TRUE(WaitUntil([&] {
      return f.Count().intPopUpsEaten + f.Count().intPopUpsAllowed == decided + kPopUps;
    })) << f.Count().intPopUpsEaten + f.Count().intPopUpsAllowed - decided;
    ExpectEachLoadedOrNone(host, QStringLiteral("/written"), kPopUps, c.loads);
  }
  EXPECT_EQ(f.Count().intPopUpsEaten, kPopUps);
}

// The opener keeps asking for its own images while its eaten pop-ups are pending and then
// navigates itself: everything of its own loads, nothing of its pop-ups does, not even what it
// writes into them.
TEST_P(HostilePagesTest, AnOpenerWhosePopUpsAreEatenStillLoadsAllItsOwn) {
  constexpr int kRounds = 5;
  constexpr int kImages = 8;
  struct Case {
    const char* name;
    QByteArray open;  // opens the pop-up; the pop-up's own requests have "/pop" in their path
  };
  const Case cases[] = {
      {"blocked", "open('" + U("ads.localhost", "/pop") + "' + r)"},
      {"undecided", "open('" + U("new.localhost", "/pop") + "' + r)"},
      {"written", "open('').document.write('<img src=\"/popwritten' + r + '.png\">')"},
      {"navigated and written",
       "(() => { const w = open('/pop' + r); w.document.write('<img src=\"/popw' + r + '.png\">');"
       "  w.document.close(); })()"},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const QString host = QStringLiteral("fighter%1.localhost").arg(i);
    // Each round opens a pop-up and at once asks for images and a fetch of its own; once they
    // have all ended, one more pop-up, and the opener moves on to a page with images of its own.
    f.Page("/",
           "<title>Fighter</title><body><script>const waits = []; let r = 0;"
           "const popUp = () => { try { " +
               cases[i].open +
               "; } catch (e) {} };"
               "const round = () => {"
               "  popUp();"
               "  for (let n = 0; n < " +
               QByteArray::number(kImages) +
               "; ++n) {"
               "    const m = new Image();"
               "    waits.push(new Promise(done => { m.onload = m.onerror = done; }));"
               "    m.src = '/own/' + r + '/' + n + '.png'; document.body.append(m);"
               "  }"
               "  waits.push(fetch('/own/' + r + '/fetched').catch(() => 0));"
               "  if (++r < " +
               QByteArray::number(kRounds) +
               ") setTimeout(round, 20);"
               "  else Promise.all(waits).then(() => { popUp(); location = '/next'; });"
               "};"
               "round();</script>",
           host);
  }
  f.Page("/next",
         "<title>Next</title><img src='/next/1.png'><img src='/next/2.png'>"
         "<script>fetch('/next/fetched');</script>");
  f.Start();  // pop-up mode 1: every pop-up is eaten
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    f.Open(f.Url(QStringLiteral("fighter%1.localhost").arg(i)));
  }
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].name);
    const QString host = QStringLiteral("fighter%1.localhost").arg(i);
    ASSERT_TRUE(f.WaitForRequest(f.Url(host, "/next/fetched")));
    EXPECT_TRUE(f.WaitForRequest(f.Url(host, "/next/2.png")));
    QStringList own{f.Url(host, "/next/1.png")};
    for (int r = 0; r < kRounds; ++r) {
      for (int n = 0; n < kImages; ++n)
        own << f.Url(host, QStringLiteral("/own/%1/%2.png").arg(r).arg(n));
      own << f.Url(host, QStringLiteral("/own/%1/fetched").arg(r));
    }
    QStringList missing;
    for (const QString& url : own) {
      if (!f.server.WasAsked(url)) missing << url;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
  }
  EXPECT_TRUE(WaitUntil([&] {
    return f.Count().intPopUpsEaten == static_cast<std::int64_t>(std::size(cases) * (kRounds + 1));
  })) << f.Count().intPopUpsEaten;
  Settle(300);
  for (const QString& request : f.server.Requests()) {
    EXPECT_FALSE(request.contains(QLatin1String("/pop"))) << request.toStdString();
  }
  EXPECT_EQ(f.Count().intPopUpsAllowed, 0);
  EXPECT_EQ(f.Paused(), 0);
}

TEST_P(HostilePagesTest, ASiteWithAServiceWorkerIsScreenedOnceBlocked) {
  f.pages["/worker.js"] = {
      200, MakingWorker("  else e.respondWith(fetch(e.request));"), {}, "text/javascript"};
  f.Page("/",
         "<title>installing</title><script>navigator.serviceWorker.register('/worker.js')"
         ".then(() => navigator.serviceWorker.ready)"
         ".then(() => { document.title = 'installed'; });</script>");
  f.Page("/passed", "<title>passed</title>");
  f.Page("/framed", "<title>framed</title><iframe src='" + U("worker.localhost", "/made") +
                        "'></iframe><iframe src='" + U("worker.localhost", "/passed") +
                        "'></iframe>");
  for (const char* path : {"/made", "/passed"}) {
    f.Page(QStringLiteral("/go") + path,
           "<script>location = '" + U("worker.localhost", path) + "';</script>",
           QStringLiteral("site.localhost"));
  }
  f.Page("/opener", "<script>window.open('/made');</script>");
  f.Start();
  f.Open(f.Url("worker.localhost"));
  ASSERT_TRUE(SawTitle("installed"));
  // Its pop-ups are decided (eaten, by the pop-up mode) though the worker makes their pages.
  f.Open(f.Url("worker.localhost", "/opener"));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intPopUpsEaten == 1; }));

  Settle(500);  // the pages' last requests (icons) are in
  f.program->State().lists.AddURL(f.Key("worker.localhost"), ListCategory::kBlocked);
  // The browser itself checks an installed worker's script for updates, out of our sight: not a
  // page of the site, and never run for one now.
  const auto pagesAsked = [&] {
    return f.server.CountFrom("worker.localhost") -
           f.server.Requests().filter(QStringLiteral("/worker.js")).size();
  };
  const auto asked = pagesAsked();
  f.observer.events.clear();

  // Windows and frames of other sites that go there: their page loads (the control), the worker's
  // site does not.
  f.Open(f.Url("site.localhost", "/go/made"));
  f.Open(f.Url("site.localhost", "/go/passed"));
  f.Open(f.Url("site.localhost", "/framed"));
  // And a window we open there ourselves, whose first page the worker would make.
  f.Open(f.Url("worker.localhost", "/made"));
  EXPECT_TRUE(SawTitle("framed"));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 5; }))
      << f.server.Requests().join(' ').toStdString() << " " << f.Count().intAdsBlocked;
  Settle(300);
  EXPECT_FALSE(SawTitle("made by the worker", 0)) << ::testing::PrintToString(f.observer.events);
  EXPECT_EQ(pagesAsked(), asked) << f.server.Requests().join(' ').toStdString();
  EXPECT_EQ(f.Paused(), 0);
}

// A worker that makes a page itself answers the page's navigation before any rule of the browser
// sees it; the page of a host that needs the user must still wait for the answer.
TEST_P(HostilePagesTest, APageAServiceWorkerWouldMakeStillWaitsForTheUser) {
  f.pages["/worker.js"] = {200, MakingWorker(""), {}, "text/javascript"};
  f.Page("/",
         "<title>installing</title><script>navigator.serviceWorker.register('/worker.js')"
         ".then(() => navigator.serviceWorker.ready)"
         ".then(() => { document.title = 'installed'; });</script>");
  f.Start();
  f.Open(f.Url("worker.localhost"));
  ASSERT_TRUE(SawTitle("installed"));
  Settle(300);

  f.program->State().lists.AddURL(f.Key("worker.localhost"), ListCategory::kNotify);
  bool madeMeanwhile = true;
  f.dialog.whileOpen = [&] {
    Settle(500);  // the worker would have had time to make it
    madeMeanwhile = SawTitle("made by the worker", 0);
  };
  f.dialog.answers = {3};  // Block URL
  f.Open(f.Url("worker.localhost", "/made"));
  ASSERT_TRUE(WaitUntil([&] { return f.dialog.asked.size() == 1; }))
      << ::testing::PrintToString(f.observer.events);
  EXPECT_FALSE(madeMeanwhile);
  Settle(500);
  EXPECT_FALSE(SawTitle("made by the worker", 0)) << ::testing::PrintToString(f.observer.events);
  EXPECT_EQ(f.dialog.asked.size(), 1u);
  EXPECT_EQ(f.Paused(), 0);
}

TEST_P(HostilePagesTest, AWorkersUpdateCheckFetchesNothingFromAHostBlockedSinceItsInstall) {
  ExpectNoUpdateCheckFromAHostBlockedSinceTheInstall(false);
}

TEST_P(HostilePagesTest, AWorkerInstalledInAnEarlierRunFetchesNothingFromAHostBlockedSince) {
  ExpectNoUpdateCheckFromAHostBlockedSinceTheInstall(true);
}

// The browser connects to "ads.localhost." as to "ads.localhost", and to "[::ffff:127.0.0.1]" as to
// "127.0.0.1", though it writes them apart in its addresses; a host written as an IPv6 address is
// refused as written.
TEST_P(HostilePagesTest, OtherSpellingsOfABlockedHostAreRefused) {
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost"), f.Url("127.0.0.1"), f.Url("[::1]")});
  const auto image = [&](const char* host) { return "<img src='" + U(host, "/img") + "'>"; };
  const auto socket = [&](const char* host) {
    return "<script>new WebSocket('" + U(host, "/socket").replace("http://", "ws://") +
           "');</script>";
  };
  f.Page("/", "<title>Spellings</title>" + image("ads.localhost.") + image("[::ffff:127.0.0.1]") +
                  image("[::ffff:7f00:1]") + image("[::1]") + image("cdn.localhost.") +
                  image("localhost") + socket("[::ffff:127.0.0.1]") + socket("localhost"));
  f.Page("/top", "<title>top</title>");
  f.Start();
  f.Open(f.Url("site.localhost"));
  f.Open(f.Url("ads.localhost.", "/top"));
  f.Open(f.Url("[::ffff:127.0.0.1]", "/top"));
  // The controls: another host with a trailing dot, and another name of the loopback address.
  EXPECT_TRUE(f.WaitForRequest(f.Url("cdn.localhost.", "/img")));
  EXPECT_TRUE(f.WaitForRequest(f.Url("localhost", "/img")));
  EXPECT_TRUE(f.WaitForRequest(f.Url("localhost", "/socket")));
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 7; }))
      << f.Count().intAdsBlocked << " " << f.server.Requests().join(' ').toStdString();
  Settle(300);
  for (const QString& request : f.server.Requests()) {
    EXPECT_FALSE(request.startsWith(QLatin1String("http://ads.localhost")) ||
                 request.startsWith(QLatin1String("http://[")) ||
                 request.startsWith(QLatin1String("http://127.")))
        << request.toStdString();
  }
  EXPECT_EQ(f.Paused(), 0);
}

// Web socket handshakes never reach the request interception: the browser refuses them itself,
// by rules that follow the lists while the program runs.
TEST_P(HostilePagesTest, WebSocketsOfABlockedHostAreRefusedHoweverWrittenAndOnceBlocked) {
  const auto sockets = [&](std::initializer_list<const char*> hosts) {
    QByteArray script = "<title>opening</title><script>let left = " +
                        QByteArray::number(static_cast<int>(hosts.size())) + ";";
    for (const char* host : hosts) {
      script += "{ const w = new WebSocket('" + U(host, "/socket").replace("http://", "ws://") +
                "'); const end = () => { if (--left === 0) document.title = 'opened'; };"
                "w.onerror = end; w.onopen = end; }";
    }
    return script + "</script>";
  };
  f.Page("/", sockets({"ads.localhost.", "cdn.localhost.", "late.localhost"}));
  f.Page("/again", sockets({"late.localhost", "cdn.localhost"}));
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(SawTitle("opened"));
  // The controls: another host with a trailing dot, and a host not blocked yet.
  EXPECT_TRUE(f.WaitForRequest(f.Url("cdn.localhost.", "/socket")));
  EXPECT_TRUE(f.WaitForRequest(f.Url("late.localhost", "/socket")));
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked == 1; })) << f.Count().intAdsBlocked;

  // Blocked while the page is shown: a second later its sockets are refused.
  f.program->State().lists.AddURL(f.Key("late.localhost"), ListCategory::kBlocked);
  Settle(1000);
  f.Open(f.Url("site.localhost", "/again"));
  ASSERT_TRUE(SawTitle("opened", 20000, 2));
  EXPECT_TRUE(f.WaitForRequest(f.Url("cdn.localhost", "/socket")));
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked == 2; })) << f.Count().intAdsBlocked;
  EXPECT_EQ(f.server.Requests().count(f.Url("late.localhost", "/socket")), 1);
  EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost.", "/socket")));
  ExpectNothingFromAds();
}

// The browser starts with the blocked list in its rules; changes while it runs are made on top of
// them, both ways.
TEST_P(HostilePagesTest, AHostLeavingTheBlockedListAndComingBackIsLetThroughThenRefused) {
  const auto images = [&](const char* name) {
    return "<title>" + QByteArray(name) + "</title><img src='" + U("ads.localhost", "/") + name +
           ".png'><img src='" + U("cdn.localhost", "/") + name + ".png'>";
  };
  for (const char* name : {"first", "second", "third"}) {
    f.Page(QStringLiteral("/") + QLatin1String(name), images(name));
  }
  f.Start();
  f.Open(f.Url("site.localhost", "/first"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("cdn.localhost", "/first.png")));
  ExpectNothingFromAds();

  f.program->State().lists.RemoveURL(f.Key("ads.localhost"), ListCategory::kBlocked);
  Settle(1000);
  f.Open(f.Url("site.localhost", "/second"));
  EXPECT_TRUE(f.WaitForRequest(f.Url("ads.localhost", "/second.png")));

  f.program->State().lists.AddURL(f.Key("ads.localhost"), ListCategory::kBlocked);
  Settle(1000);
  f.Open(f.Url("site.localhost", "/third"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("cdn.localhost", "/third.png")));
  Settle(500);
  EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost", "/third.png")));
  EXPECT_EQ(f.server.CountFrom("ads.localhost"), 1);
}

// An entry a person wrote in capitals refuses its host as the lists match it: in any letter case,
// in the browser's rules too (web sockets only they can refuse).
TEST_P(HostilePagesTest, AnEntryWrittenInCapitalsRefusesItsHostInTheBrowser) {
  f.WriteList("blockedurls.lst", {f.Url("ADS.Localhost")});
  f.Page("/", "<title>capitals</title><img src='" + U("ads.localhost", "/img.png") +
                  "'><img src='" + U("cdn.localhost", "/img.png") + "'><script>new WebSocket('" +
                  U("ads.localhost", "/socket").replace("http://", "ws://") + "');new WebSocket('" +
                  U("cdn.localhost", "/socket").replace("http://", "ws://") + "');</script>");
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("cdn.localhost", "/img.png")));
  ASSERT_TRUE(f.WaitForRequest(f.Url("cdn.localhost", "/socket")));
  ExpectNothingFromAds();
}

// The browser may end the process that runs the guard's worker (the kernel's out-of-memory killer
// picks it as it picks a page): the rules still follow the lists. Web sockets, which only the
// rules refuse, tell that the browser has them again.
TEST_P(HostilePagesTest, TheRulesFollowTheListsAfterTheGuardsProcessIsKilled) {
  if (Firefox())
    GTEST_SKIP() << "Chromium's extension process; for Firefox's message host see FirefoxTest";
  const auto images = [&](const char* name) {
    return "<title>" + QByteArray(name) + "</title><img src='" + U("late.localhost", "/") + name +
           ".png'><img src='" + U("cdn.localhost", "/") + name + ".png'><script>new WebSocket('" +
           U("late.localhost", "/socket").replace("http://", "ws://") + "');</script>";
  };
  for (const char* name : {"first", "second"}) {
    f.Page(QStringLiteral("/") + QLatin1String(name), images(name));
  }
  f.Start();
  f.Open(f.Url("site.localhost", "/first"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("late.localhost", "/first.png")));
  const auto pid = static_cast<pid_t>(f.BrowserProcessId());
  const std::vector<pid_t> guard = ProcessesUnder(pid, "--extension-process");
  ASSERT_EQ(guard.size(), 1u);
  ::kill(guard[0], SIGKILL);
  Settle(1000);

  f.program->State().lists.AddURL(f.Key("late.localhost"), ListCategory::kBlocked);
  Settle(2000);
  f.Open(f.Url("site.localhost", "/second"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("cdn.localhost", "/second.png")));
  Settle(500);
  EXPECT_FALSE(f.server.WasAsked(f.Url("late.localhost", "/second.png")));
  EXPECT_EQ(f.server.Requests().count(f.Url("late.localhost", "/socket")), 1);
  EXPECT_EQ(f.Paused(), 0);
  EXPECT_TRUE(f.reporter.reports.empty());
}

// Lists changed while the program ran are the rules the browser starts with the next time.
TEST_P(HostilePagesTest, ListsChangedInAnEarlierRunAreTheRulesOfTheNextStart) {
  for (const char* run : {"first", "second"}) {
    QByteArray images = "<title>images</title>";
    for (const char* host : {"ads.localhost", "late.localhost", "cdn.localhost"}) {
      images += "<img src='" + U(host, "/") + run + ".png'>";
    }
    f.Page(QStringLiteral("/") + QLatin1String(run), images);
  }
  f.Start();
  f.Open(f.Url("site.localhost", "/first"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("late.localhost", "/first.png")));
  ExpectNothingFromAds();
  f.program->State().lists.RemoveURL(f.Key("ads.localhost"), ListCategory::kBlocked);
  f.program->State().lists.AddURL(f.Key("late.localhost"), ListCategory::kBlocked);

  f.Restart();
  f.Open(f.Url("site.localhost", "/second"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("cdn.localhost", "/second.png")));
  EXPECT_TRUE(f.WaitForRequest(f.Url("ads.localhost", "/second.png")));
  Settle(500);
  EXPECT_FALSE(f.server.WasAsked(f.Url("late.localhost", "/second.png")));
}

// A prefetch link is a request of the page, refused like any other; speculation rules are fetched
// by the browser itself, out of reach of the veto, so the protected profile does not preload.
TEST_P(HostilePagesTest, PrefetchesAndPrerendersOfABlockedHostAreRefused) {
  if (Firefox())
    GTEST_SKIP() << "the protected Firefox does not prefetch (network.prefetch-next is off): "
                    "nothing to refuse";
  const auto rules = [&](const char* host) {
    return "<link rel=prefetch href='" + U(host, "/linked") +
           "'><script type=speculationrules>{\"prefetch\": [{\"source\": \"list\", \"urls\": [\"" +
           U(host, "/speculated") + "\"]}], \"prerender\": [{\"source\": \"list\", \"urls\": [\"" +
           U(host, "/prerendered") + "\", \"/go/" + host + "\"]}]}</script>";
  };
  f.Page("/", "<title>Site</title>" + rules("ads.localhost") + rules("cdn.localhost"));
  f.Redirect("/go/ads.localhost", f.Url("ads.localhost", "/redirected"));
  f.Redirect("/go/cdn.localhost", f.Url("cdn.localhost", "/redirected"));
  f.Start();
  f.Open(f.Url("site.localhost"));
  EXPECT_TRUE(f.WaitForRequest(f.Url("cdn.localhost", "/linked")));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 1; }))
      << f.server.Requests().join(' ').toStdString();
  Settle(1500);
  ExpectNothingFromAds();
  for (const char* path : {"/speculated", "/prerendered", "/redirected"}) {
    EXPECT_FALSE(f.server.WasAsked(f.Url("cdn.localhost", QString::fromLatin1(path)))) << path;
  }
}

// Requests the browser makes for a page rather than from it (a payment method's manifest, an
// identity provider's files, a background fetch, a STUN server's address) are never paused: the
// features that make them are off in the protected profile. The page's own image is the control.
TEST_P(HostilePagesTest, RequestsTheBrowserMakesForAPageReachNoBlockedHost) {
  QUdpSocket stun;
  ASSERT_TRUE(stun.bind(QHostAddress::LocalHost, 0));
  const QByteArray ads = U("ads.localhost", "");
  f.pages["/worker.js"] = {200, "self.addEventListener('fetch', () => {});", {}, "text/javascript"};
  f.Page("/",
         "<title>asking</title><body><script>const waits = [];"
         "const tried = (what, run) => { try { waits.push(Promise.resolve(run()).catch(() => 0)); }"
         "  catch (e) {} };"
         "tried('payment', () => new PaymentRequest([{supportedMethods: '" +
             ads +
             "/pay'}], {total: {label: 'x', amount: {currency: 'USD', value: '1'}}})"
             ".canMakePayment());"
             "tried('identity', () => Promise.race([navigator.credentials.get({identity: "
             "{providers: [{configURL: '" +
             ads +
             "/idp.json', clientId: 'x'}]}}), new Promise(done => setTimeout(done, 3000))]));"
             "tried('background fetch', () => navigator.serviceWorker.register('/worker.js')"
             ".then(() => navigator.serviceWorker.ready).then(r => r.backgroundFetch &&"
             " r.backgroundFetch.fetch('b', ['" +
             ads +
             "/fetched'])));"
             "tried('stun', () => { const pc = new RTCPeerConnection({iceServers: [{urls: "
             "'stun:ads.localhost:" +
             QByteArray::number(stun.localPort()) +
             "'}]}); pc.createDataChannel('d');"
             "  return pc.createOffer().then(o => pc.setLocalDescription(o))"
             "    .then(() => new Promise(done => setTimeout(done, 3000))); });"
             "Promise.all(waits).then(() => { document.title = 'asked'; });</script>"
             "<img src='/own.png'>");
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(SawTitle("asked")) << f.server.Requests().join(' ').toStdString();
  EXPECT_TRUE(f.server.WasAsked(f.Url("site.localhost", "/own.png")));
  Settle(1000);
  ExpectNothingFromAds();
  EXPECT_FALSE(stun.hasPendingDatagrams()) << "a STUN request reached the blocked host";
}

// The reports a secure page's headers ask for (network errors, policy violations): Chromium sends
// them itself, past every rule, so reporting is off in its profile; Firefox's pass through the
// extension, which refuses a blocked host's. A report address of the older kind (report-uri) is
// fetched for the page and refused by the rules. The same page naming an unblocked host is the
// control: it gets what the browser sends.
TEST_P(HostilePagesTest, ReportsASecurePageAsksForReachNoBlockedHost) {
  f.WriteList("blockedurls.lst",
              {f.Url("ads.localhost"), f.server.SecureUrl(QStringLiteral("ads.localhost"))});
  for (const char* host : {"ads.localhost", "cdn.localhost"}) {
    const QByteArray to = f.server.SecureUrl(QString::fromLatin1(host), {}).toUtf8();
    LoopbackServer::Response page{
        200,
        "<title>reporting</title><script>"
        "document.addEventListener('securitypolicyviolation', () => {"
        "  document.title = 'saw csp-violation'; });"
        "navigator.geolocation.getCurrentPosition(() => 0, () => 0);"
        "fetch('/missing-on-purpose').catch(() => 0);</script><img src='" +
            to + "/image.png'>",
        {}};
    page.headers = "Reporting-Endpoints: default=\"" + to +
                   "/endpoints\"\r\n"
                   "Report-To: {\"group\":\"nel\",\"max_age\":86400,\"endpoints\":[{\"url\":\"" +
                   to +
                   "/report-to\"}]}\r\n"
                   "NEL: {\"report_to\":\"nel\",\"max_age\":86400,\"success_fraction\":1.0,"
                   "\"failure_fraction\":1.0}\r\n"
                   "Content-Security-Policy: img-src 'self'; report-to default\r\n"
                   "Content-Security-Policy: img-src 'self'; report-uri " +
                   to +
                   "/report-uri\r\n"
                   "Permissions-Policy: geolocation=();report-to=default\r\n";
    f.pages[QStringLiteral("/reports/") + host] = page;
  }
  f.Start();
  int pages = 0;
  for (const char* host : {"ads.localhost", "cdn.localhost"}) {
    f.Open(
        f.server.SecureUrl(QStringLiteral("site.localhost"), QStringLiteral("/reports/") + host));
    ASSERT_TRUE(SawTitle("saw csp-violation", 20000, ++pages))
        << host << ": " << f.server.Requests().join(' ').toStdString();
  }
  // What the control gets: the page's report-uri, and in Firefox the reports addressed by
  // Reporting-Endpoints. Reports go out a moment after the page loads (test browsers wait 100 ms,
  // others a minute).
  const auto control = [&](const char* path) {
    return f.server.SecureUrl(QStringLiteral("cdn.localhost"), QString::fromLatin1(path));
  };
  EXPECT_TRUE(f.WaitForRequest(control("/report-uri")))
      << f.server.Requests().join(' ').toStdString();
  if (Firefox()) {
    EXPECT_TRUE(f.WaitForRequest(control("/endpoints")))
        << f.server.Requests().join(' ').toStdString();
  }
  Settle(3000);
  EXPECT_EQ(f.server.Requests().filter(QStringLiteral("://ads.localhost")).size(), 0)
      << f.server.Requests().join(' ').toStdString();
}

// A script that makes every kind of request a page can make, each to the address url() gives for
// it, and adds a promise for its end (loaded or refused) to the page's list "waits". prefetch: with
// a prefetch link (a browser that does not prefetch never ends it).
QByteArray EveryKindOfRequest(const std::function<QByteArray(const char*)>& url, bool prefetch) {
  QByteArray script = "{";
  for (const char* element : {"script", "img", "link", "video"}) {
    script += "{ const e = document.createElement('" + QByteArray(element) + "');";
    if (QByteArray(element) == "link") {
      script += "e.rel = 'stylesheet'; e.href = '" + url("style.css") + "';";
    } else if (QByteArray(element) == "video") {
      script += "e.preload = 'auto'; e.src = '" + url("clip.webm") + "';";
    } else {
      script += "e.src = '" + url(element) + "';";
    }
    script += "ended(e, 'load', 'error', 'loadeddata'); document.body.append(e); }";
  }
  if (prefetch) {
    script += "{ const l = document.createElement('link'); l.rel = 'prefetch'; l.href = '" +
              url("prefetch") + "'; ended(l, 'load', 'error'); document.head.append(l); }";
  }
  script += "{ const x = new XMLHttpRequest(); x.open('GET', '" + url("xhr") +
            "'); ended(x, 'loadend'); x.send(); }"
            "waits.push(fetch('" +
            url("fetch") + "').catch(() => 0));" + "{ const w = new WebSocket('" +
            url("socket").replace("http://", "ws://") +
            "'); ended(w, 'error', 'close', 'open'); }" + "navigator.sendBeacon('" + url("beacon") +
            "', 'x');"
            "{ const f = new FontFace('F' + waits.length, 'url(" +
            url("font.woff") +
            ")'); waits.push(f.load().catch(() => 0)); }"
            "{ const s = new EventSource('" +
            url("events") +
            "'); ended(s, 'error', 'open'); }"
            // A worker of the page's own asks in its own name.
            "{ const w = new Worker(URL.createObjectURL(new Blob([\"fetch('" +
            url("worker-fetch") +
            "').catch(() => 0).then(() => postMessage(1));\"]))); ended(w, 'message', 'error'); }}";
  return script;
}

TEST_P(HostilePagesTest, EveryKindOfRequestOfABlockedHostIsRefused) {
  std::vector<const char*> kinds = {"font.woff", "script", "img",         "style.css",
                                    "clip.webm", "xhr",    "fetch",       "beacon",
                                    "socket",    "events", "worker-fetch"};
  // The protected Firefox does not prefetch at all.
  if (!Firefox()) kinds.push_back("prefetch");
  f.WriteList("allowedurls.lst", {f.Url("own.localhost")});
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.Page("/",
         "<title>loading</title><body><script>const waits = [];"
         "const ended = (e, ...events) => waits.push(new Promise(done => "
         "  events.forEach(name => e.addEventListener(name, done))));" +
             EveryKindOfRequest(
                 [&](const char* what) {
                   return U("ads.localhost", (std::string("/") + what).c_str());
                 },
                 !Firefox()) +
             EveryKindOfRequest(
                 [&](const char* what) {
                   return U("cdn.localhost", (std::string("/") + what).c_str());
                 },
                 !Firefox()) +
             "Promise.all(waits).then(() => { document.title = 'done'; });</script>"
             "<img src='" +
             U("notify.localhost", "/img") + "'><img src='/own.png'>");
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(SawTitle("done")) << f.server.Requests().join(' ').toStdString();
  for (const char* kind : kinds) {
    EXPECT_TRUE(f.server.WasAsked(f.Url("cdn.localhost", QStringLiteral("/") + kind))) << kind;
  }
  EXPECT_TRUE(f.server.WasAsked(f.Url("notify.localhost", "/img")));
  EXPECT_TRUE(f.server.WasAsked(f.Url("site.localhost", "/own.png")));
  ExpectNothingFromAds();
  // The browser refuses web sockets itself, and tells within a second.
  EXPECT_TRUE(WaitUntil([&] {
    return f.Count().intAdsBlocked >= static_cast<std::int64_t>(kinds.size());
  })) << f.Count().intAdsBlocked;
  EXPECT_TRUE(f.dialog.asked.empty());
  auto& lists = f.program->State().lists;
  for (const char* host : {"ads.localhost", "cdn.localhost", "notify.localhost"}) {
    EXPECT_FALSE(lists.IsNewURL(f.Key(host))) << host;
  }
  EXPECT_EQ(f.Count().intNewURLs, 1) << "only the page itself is new";

  // A page that is itself allowed is not touched.
  f.Open(f.Url("own.localhost"));
  ASSERT_TRUE(SawTitle("done", 20000, 2));
  for (const char* kind : kinds) {
    // Firefox's rules do not give a page's dedicated worker the page's allowance: refused there.
    if (Firefox() && std::string_view(kind) == "worker-fetch") continue;
    EXPECT_TRUE(f.server.WasAsked(f.Url("ads.localhost", QStringLiteral("/") + kind))) << kind;
  }
}

// Every request of an allowed window goes while the window shows that address; what its shared
// worker fetches belongs to no window, and is judged by its own address. (What a page sends as it
// leaves goes or not by which page the browser finds in the window: that is promised neither way.)
TEST_P(HostilePagesTest, AnAllowedWindowsRequestsGoButNotItsSharedWorkers) {
  f.WriteList("allowedurls.lst", {f.Url("own.localhost")});
  const QByteArray ads = U("ads.localhost", "");
  f.pages["/shared.js"] = {200,
                           "onconnect = e => { fetch('" + ads +
                               "/shared-fetch').catch(() => 0)"
                               ".then(() => e.ports[0].postMessage(1)); };",
                           {},
                           "text/javascript"};
  f.Page("/", "<title>shown</title><img src='" + ads +
                  "/shown-img'><script>"
                  "new SharedWorker('/shared.js').port.onmessage = () => { fetch('" +
                  ads +
                  "/shown-fetch').catch(() => 0).then(() => { document.title = 'done'; }); };"
                  "</script>");
  f.Start();
  f.Open(f.Url("own.localhost"));
  ASSERT_TRUE(SawTitle("done")) << f.server.Requests().join(' ').toStdString();
  EXPECT_TRUE(f.server.WasAsked(f.Url("ads.localhost", "/shown-img")));
  EXPECT_TRUE(f.server.WasAsked(f.Url("ads.localhost", "/shown-fetch")));
  EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost", "/shared-fetch")));
}

// The browser fetches a page's icon itself, not the page.
TEST_P(HostilePagesTest, AnIconOfABlockedHostIsRefused) {
  f.Page("/ads",
         "<title>ads icon</title><link rel='icon' href='" + U("ads.localhost", "/icon.png") + "'>");
  f.Page("/cdn",
         "<title>cdn icon</title><link rel='icon' href='" + U("cdn.localhost", "/icon.png") + "'>");
  f.Start();
  f.Open(f.Url("site.localhost", "/cdn"));
  ASSERT_TRUE(SawTitle("cdn icon"));
  ASSERT_TRUE(WaitUntil([&] { return f.server.WasAsked(f.Url("cdn.localhost", "/icon.png")); }))
      << f.server.Requests().join(' ').toStdString();
  f.Open(f.Url("site.localhost", "/ads"));
  ASSERT_TRUE(SawTitle("ads icon"));
  Settle(1000);
  ExpectNothingFromAds();
}

GOBBLEROO_FOR_EACH_BROWSER(HostilePagesTest);

}  // namespace
}  // namespace gobbleroo::test
