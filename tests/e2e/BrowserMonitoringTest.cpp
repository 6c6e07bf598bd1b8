#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <set>

#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// The address goes into the attribute as it is, so it must not contain a double quote.
QByteArray Frame(const QString& url) {
  return "<iframe src=\"" + url.toUtf8() + "\"></iframe>";
}

// "URLs Accessed" counts the screening of a window's location on each title change too.
std::int64_t TitleScreenings(const RecordingObserver& observer) {
  std::int64_t n = 0;
  for (const std::string& e : observer.Matching("LocationOnTitle")) {
    n += e.size() - e.find(' ', std::strlen("LocationOnTitle ")) - 1 > 8;
  }
  return n;
}

class BrowserMonitoringTest : public BrowserTest {
 protected:
};

TEST_P(BrowserMonitoringTest, BlockedFramesAreNeverRequestedAtAnyDepthAndUnknownHostsAreNew) {
  f.Page("/", "<title>Site</title>" + Frame(f.Url("other.localhost", "/frame")) +
                  Frame(f.Url("ads.localhost", "/top-banner")));
  f.Page("/frame", Frame(f.Url("ads.localhost", "/nested-banner")) +
                       Frame(f.Url("deep.sub.other.localhost", "/inner")));
  f.Page("/inner", "<p>inner</p>");
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.Start();
  f.Open(f.Url("site.localhost"));

  ASSERT_TRUE(f.WaitForRequest(f.Url("deep.sub.other.localhost", "/inner")));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 2; }));
  Settle(300);
  EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0) << f.server.Requests().join(' ').toStdString();
  // One refusal per banner frame: Chromium refuses them itself, and none reaches the control;
  // Firefox asks the program about every frame.
  EXPECT_EQ(f.Count().intAdsBlocked, 2);
  for (const std::string& e : f.observer.Matching("BrowserNavigating")) {
    if (!Firefox()) {
      EXPECT_EQ(e.find(f.Key("ads.localhost")), std::string::npos) << e;
    }
  }
  auto& lists = f.program->State().lists;
  // Recorded from the browser's navigation events, which come late.
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intNewURLs >= 3; }));
  for (const char* host : {"site.localhost", "other.localhost", "deep.sub.other.localhost"}) {
    EXPECT_TRUE(lists.IsNewURL(f.Key(host))) << host;
  }
  EXPECT_FALSE(lists.IsNewURL(f.Key("ads.localhost")));
  EXPECT_EQ(f.Count().intNewURLs, 3);
  // The refused frames were accessed too.
  EXPECT_GE(f.Count().intURLsAccessed, 5);
  // Every document let go reached its host.
  for (const QString& url : {f.Url("site.localhost"), f.Url("other.localhost", "/frame"),
                             f.Url("deep.sub.other.localhost", "/inner")}) {
    EXPECT_EQ(f.server.Requests().count(url), 1) << url.toStdString();
  }
  EXPECT_EQ(f.Paused(), 0);
  EXPECT_TRUE(f.reporter.reports.empty());
}

// Documents on no list go at once and are recorded from the browser's own navigation events, which
// come late: every one of a page of a hundred frames reaches the New list, and each document is
// counted once (the hold that decides them counts nothing).
TEST_P(BrowserMonitoringTest, EveryFrameOfAHundredOfUnlistedHostsIsRecordedAndCountedOnce) {
  constexpr int kFrames = 100;
  QByteArray frames = "<title>Frames</title>";
  for (int i = 0; i < kFrames; ++i) {
    frames += Frame(f.Url(QStringLiteral("f%1.frames.localhost").arg(i), "/frame"));
  }
  f.Page("/", frames);
  f.Page("/frame", "<p>frame</p>");
  f.Start();
  f.Open(f.Url("site.localhost"));
  auto& lists = f.program->State().lists;
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intNewURLs >= kFrames + 1; }))
      << f.Count().intNewURLs;
  Settle(1500);  // a few more takes of the events: nothing comes twice
  EXPECT_TRUE(lists.IsNewURL(f.Key("site.localhost")));
  int recorded = 0;
  int loaded = 0;
  for (int i = 0; i < kFrames; ++i) {
    const QString host = QStringLiteral("f%1.frames.localhost").arg(i);
    recorded += lists.IsNewURL(f.Key(host));
    loaded += f.server.WasAsked(f.Url(host, "/frame"));
  }
  EXPECT_EQ(recorded, kFrames);
  EXPECT_EQ(loaded, kFrames);
  EXPECT_EQ(f.Count().intNewURLs, kFrames + 1);
  EXPECT_EQ(f.Count().intURLsAccessed, kFrames + 1 + TitleScreenings(f.observer));
  EXPECT_EQ(f.program->Browser().PausedRequests(), 0);
  EXPECT_TRUE(f.reporter.reports.empty());
}

// A pop-up's page counts and is recorded as any other when the pop-up opens, and counts nothing
// when it is eaten (its page never loads): the hold tells which, after the browser's event.
TEST_P(BrowserMonitoringTest, APopUpsPageIsCountedOnlyWhenThePopUpOpens) {
  struct Case {
    int mode;
    bool opens;
  };
  const Case cases[] = {{1, false}, {3, true}};
  for (const Case& c : cases) {
    const QString n = QString::number(c.mode);
    f.Page("/o" + n, "<title>Opener</title><script>window.open('" +
                         f.Url("pop" + n + ".localhost", "/p").toUtf8() + "')</script>");
  }
  f.Page("/p", "<title>Pop-up</title>");
  f.Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const QString n = QString::number(c.mode);
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    const Counters before = f.Count();
    const std::int64_t titlesBefore = TitleScreenings(f.observer);
    f.Open(f.Url("opener" + n + ".localhost", "/o" + n));
    ASSERT_TRUE(WaitUntil([&] {
      return f.Count().intPopUpsEaten + f.Count().intPopUpsAllowed >
             before.intPopUpsEaten + before.intPopUpsAllowed;
    }));
    if (c.opens) {
      ASSERT_TRUE(f.WaitForRequest(f.Url("pop" + n + ".localhost", "/p")));
    }
    ASSERT_TRUE(WaitUntil([&] { return f.Count().intNewURLs >= before.intNewURLs + 1 + c.opens; }));
    Settle(1500);
    EXPECT_EQ(f.program->State().lists.IsNewURL(f.Key("pop" + n + ".localhost")), c.opens);
    EXPECT_EQ(f.Count().intNewURLs - before.intNewURLs, 1 + c.opens);
    EXPECT_EQ(f.Count().intURLsAccessed - before.intURLsAccessed,
              1 + c.opens + TitleScreenings(f.observer) - titlesBefore);
  }
  EXPECT_TRUE(f.reporter.reports.empty());
}

// A frame is decided by its own address, also in a window whose address is allowed and at any
// depth, while everything else the window asks for goes, in its frames too.
TEST_P(BrowserMonitoringTest, ABlockedFrameInAnAllowedWindowIsStillRefused) {
  f.Page("/", "<title>Own</title>" + Frame(f.Url("ads.localhost", "/banner")) +
                  Frame(f.Url("mid.localhost", "/mid")));
  f.Page("/mid",
         "<img src='" + f.Url("ads.localhost", "/mid.png").toUtf8() + "'>" +
             Frame(f.Url("ads.localhost", "/deep")),
         QStringLiteral("mid.localhost"));
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.WriteList("allowedurls.lst", {f.Url("own.localhost")});
  f.Start();
  f.Open(f.Url("own.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("ads.localhost", "/mid.png")))
      << f.server.Requests().join(' ').toStdString();
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 2; }));
  Settle(500);
  EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost", "/banner")))
      << f.server.Requests().join(' ').toStdString();
  EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost", "/deep")));
  EXPECT_EQ(f.Count().intAdsBlocked, 2);
  EXPECT_TRUE(f.reporter.reports.empty());
}

// The fixture starts the program as the executable does: the main window's load switches
// monitoring on and reads the options (a pop-up mode out of range is reported and takes its
// default, and the ad mode after it is still read), and writes back the switches that are on; a
// first start then keeps the window in the tray.
TEST_P(BrowserMonitoringTest, TheProgramStartsAsTheExecutableDoes) {
  f.SetOption("PopUpMode", 7);
  f.SetOption("AdMode", 2);
  f.Start();
  EXPECT_EQ(f.windows->asked,
            (std::vector<std::string>{"AnnounceCheck", "RunOnlineChecks", "LoadMainWindow",
                                      "HideMainWindow", "CloseSplash"}));
  EXPECT_EQ(f.program->State().options.PopUpMode, 1);
  EXPECT_EQ(f.program->State().options.AdMode, 2);
  EXPECT_EQ(f.reporter.Locations(), std::vector<int>{101});
  f.reporter.reports.clear();
  EXPECT_EQ(f.program->State().options.MinimizeToTrayOnStartup, 1);
  EXPECT_EQ(f.settings.values["MinimizeToTrayOnExit"], "1");
  EXPECT_EQ(f.windows->commands, QStringList{QStringLiteral("net stop Messenger")});
  EXPECT_EQ(f.observer.events.size(), 0u);
  f.Open(f.Url("site.localhost"));
  EXPECT_TRUE(f.WaitForRequest(f.Url("site.localhost")));
  EXPECT_TRUE(f.reporter.reports.empty());
}

TEST_P(BrowserMonitoringTest, ARedirectIntoABlockedHostIsRefused) {
  f.Redirect("/go", f.Url("ads.localhost", "/landing"));
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.Start();
  f.Open(f.Url("site.localhost", "/go"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost", "/go")));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 1; }));
  Settle(300);
  EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost", "/landing")));
}

// Both ends of a redirect are documents the user's browser went to: counted, and the new one
// recorded, whether the last one loads or is refused.
TEST_P(BrowserMonitoringTest, BothAddressesOfARedirectAreCountedAndTheUnlistedRecorded) {
  f.Redirect("/go", f.Url("landing.localhost", "/landing"));
  f.Redirect("/ads", f.Url("ads.localhost", "/landing"));
  f.Page("/landing", "<p>landed</p>");
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.Start();
  auto& lists = f.program->State().lists;
  f.Open(f.Url("site.localhost", "/go"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("landing.localhost", "/landing")));
  EXPECT_TRUE(WaitUntil([&] { return lists.IsNewURL(f.Key("landing.localhost")); }));
  f.Open(f.Url("other.localhost", "/ads"));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 1; }));
  EXPECT_TRUE(WaitUntil([&] { return lists.IsNewURL(f.Key("other.localhost")); }));
  Settle(1500);
  EXPECT_TRUE(lists.IsNewURL(f.Key("site.localhost")));
  EXPECT_FALSE(lists.IsNewURL(f.Key("ads.localhost")));
  EXPECT_EQ(f.Count().intNewURLs, 3);
  EXPECT_EQ(f.Count().intAdsBlocked, 1);
  EXPECT_EQ(f.Count().intURLsAccessed, 4 + TitleScreenings(f.observer));
  EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost", "/landing")));
}

// A page of a blocked host is refused by the browser's own rules, never held by the program: the
// window shows the browser's error page in place of the old page, and that page's title, which
// names the refused address, neither counts the refusal again nor closes the window. The page's
// own move and one the program opens are refused alike.
TEST_P(BrowserMonitoringTest, ARefusedPageShowsTheErrorPageFetchesNothingAndClosesNothing) {
  if (Firefox())
    GTEST_SKIP() << "Firefox's pages of blocked hosts are refused by the program, not by its "
                    "rules: no error page";
  f.Page("/", "<title>Before</title><script>setTimeout(() => { location = '" +
                  f.Url("ads.localhost", "/landing").toUtf8() + "'; }, 50)</script>");
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost")));
  f.Open(f.Url("ads.localhost", "/opened"));
  const auto shown = [&] {
    int n = 0;
    for (const WebBrowserPtr& w : f.program->Browser().Windows()) {
      n += w->LocationURL().find(f.Key("ads.localhost")) == 0;
    }
    return n;
  };
  ASSERT_TRUE(WaitUntil([&] { return shown() == 2 && f.Count().intAdsBlocked >= 2; }))
      << ::testing::PrintToString(f.observer.events);
  Settle(1000);
  EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0) << f.server.Requests().join(' ').toStdString();
  EXPECT_EQ(f.Windows(), 2);
  EXPECT_EQ(shown(), 2);
  EXPECT_EQ(f.Count().intAdsBlocked, 2);
  for (const std::string& e : f.observer.Matching("BrowserNavigating")) {
    EXPECT_EQ(e.find(f.Key("ads.localhost")), std::string::npos) << e;
  }
  EXPECT_EQ(f.Paused(), 0);
  EXPECT_TRUE(f.reporter.reports.empty());
}

// A pop-up whose page is blocked is decided as ever: eaten, its window goes; let open, it shows
// the browser's error page and stays, as a page refused in any window. Its page is never fetched.
TEST_P(BrowserMonitoringTest, APopUpOfABlockedPageIsDecidedAndItsPageRefused) {
  if (Firefox())
    GTEST_SKIP() << "Firefox's pages of blocked hosts are refused by the program, not by its "
                    "rules: no error page";
  f.Page("/", "<title>Opener</title><script>window.open('" +
                  f.Url("ads.localhost", "/pop").toUtf8() + "')</script>");
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.Start();
  struct Case {
    int mode;
    bool opens;
  };
  for (const Case c : {Case{1, false}, Case{3, true}}) {
    SCOPED_TRACE(c.mode);
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    const int before = f.Windows();
    const auto decided = f.Count().intPopUpsAllowed + f.Count().intPopUpsEaten;
    f.Open(f.Url("site.localhost"));
    ASSERT_TRUE(WaitUntil(
        [&] { return f.Count().intPopUpsAllowed + f.Count().intPopUpsEaten == decided + 1; }));
    EXPECT_EQ(f.Count().intPopUpsAllowed, c.opens ? 1 : 0);
    Settle(1500);
    EXPECT_EQ(f.Windows(), before + (c.opens ? 2 : 1));
  }
  EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0) << f.server.Requests().join(' ').toStdString();
  for (const std::string& e : f.observer.Matching("BrowserNavigating")) {
    EXPECT_EQ(e.find(f.Key("ads.localhost")), std::string::npos) << e;
  }
  EXPECT_TRUE(f.reporter.reports.empty());
}

// An address allowed under a blocked domain loads as a window, and its page's own requests go:
// the window's allowance ranks over the refusal of pages.
TEST_P(BrowserMonitoringTest, AnAllowedPageUnderABlockedDomainLoads) {
  f.Page("/", "<title>Allowed</title><img src=\"/own.png\">");
  f.WriteList("blockedurls.lst", {QStringLiteral("http://*.ads.localhost/")});
  f.WriteList("allowedurls.lst", {f.Url("ok.ads.localhost")});
  f.Start();
  f.Open(f.Url("ok.ads.localhost"));
  EXPECT_TRUE(f.WaitForRequest(f.Url("ok.ads.localhost", "/own.png")))
      << f.server.Requests().join(' ').toStdString();
  f.Open(f.Url("other.ads.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 1; }));
  Settle(300);
  EXPECT_EQ(f.server.CountFrom("other.ads.localhost"), 0);
  if (!Firefox()) {
    EXPECT_EQ(f.Windows(), 2);
  }
  EXPECT_TRUE(f.reporter.reports.empty());
}

TEST_P(BrowserMonitoringTest, AFreshBrowserShowsTheFirstAddressInItsOnlyWindow) {
  f.Page("/", "<title>First</title>");
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost")));
  Settle(500);
  // No empty start page beside it.
  EXPECT_EQ(f.Windows(), 1);
}

TEST_P(BrowserMonitoringTest, SecureAddressesGetKeysOfTheirOwn) {
  // The server speaks no TLS: the load fails, but the navigation is keyed before it starts.
  const QString secure = QStringLiteral("https://secure.localhost:%1/").arg(f.server.Port());
  f.Page("/", "<title>Site</title>" + Frame(secure + "page"));
  f.Start();
  f.Open(f.Url("site.localhost"));
  EXPECT_TRUE(WaitUntil([&] { return f.program->State().lists.IsNewURL(secure.toStdString()); }));
}

TEST_P(BrowserMonitoringTest, PopUpsFollowTheModeAndTheListsOfTheOpener) {
  // Ads are not blocked here, so that an opener on the blocked list still loads.
  f.SetOption("AdMode", 2);
  f.WriteList("allowedurls.lst", {f.Url("allowed-opener.localhost")});
  f.WriteList("blockedurls.lst", {f.Url("blocked-opener.localhost")});
  struct Case {
    int mode;
    const char* opener;
    bool opens;
  };
  const Case cases[] = {
      {1, "allowed-opener", true}, {1, "blocked-opener", false}, {1, "plain-opener", false},
      {2, "allowed-opener", true}, {2, "blocked-opener", false}, {2, "plain-opener", true},
      {3, "allowed-opener", true}, {3, "blocked-opener", true},  {3, "plain-opener", true},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const QString n = QString::number(i);
    f.Page("/opener" + n, "<title>Opener</title><script>window.open('" +
                              f.Url("popup.localhost", "/p" + n).toUtf8() + "')</script>");
    f.Page("/p" + n, "<title>Pop-up</title>");
  }
  f.Start();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    const QString n = QString::number(i);
    SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " " + c.opener);
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    const auto decided = f.Count().intPopUpsAllowed + f.Count().intPopUpsEaten;
    f.Open(f.Url(QString::fromLatin1(c.opener) + ".localhost", "/opener" + n));
    ASSERT_TRUE(WaitUntil(
        [&] { return f.Count().intPopUpsAllowed + f.Count().intPopUpsEaten == decided + 1; }));
    const QString popUp = f.Url("popup.localhost", "/p" + n);
    if (c.opens) {
      EXPECT_TRUE(f.WaitForRequest(popUp));
    } else {
      Settle(200);
      EXPECT_FALSE(f.server.WasAsked(popUp));
    }
  }
  EXPECT_EQ(f.Count().intPopUpsEaten, 3);
  EXPECT_EQ(f.Count().intPopUpsAllowed, 6);
  // The decision was asked of the window that opened the pop-up, with its address.
  const auto asked = f.observer.Matching("NewWindow");
  ASSERT_EQ(asked.size(), std::size(cases));
  EXPECT_NE(asked[0].find(f.Url("allowed-opener.localhost", "/opener0").toStdString()),
            std::string::npos)
      << asked[0];
}

TEST_P(BrowserMonitoringTest, PopUpsWithoutOpenerAccessAreDecidedToo) {
  f.Page("/",
         "<title>Opener</title><script>window.open('/p1', '_blank', 'noopener');"
         "</script><a id=l href='/p2' target=_blank rel=noopener>x</a>"
         "<script>document.getElementById('l').click()</script>");
  f.Page("/p1", "<title>Pop-up</title>");
  f.Page("/p2", "<title>Pop-up</title>");
  f.Start();
  f.Open(f.Url("plain.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intPopUpsEaten == 2; }))
      << ::testing::PrintToString(f.observer.events);
  Settle(200);
  EXPECT_FALSE(f.server.WasAsked(f.Url("plain.localhost", "/p1")));
  EXPECT_FALSE(f.server.WasAsked(f.Url("plain.localhost", "/p2")));
}

// Control lets through only what the user's own Control-click opened (the real-desktop test
// clicks); a pop-up the page opens by itself is decided, and counted, while Control is held.
TEST_P(BrowserMonitoringTest, TheControlKeyLetsNoPopUpThroughThatThePageOpensByItself) {
  f.Page("/", "<title>Opener</title><script>window.open('/popup')</script>");
  f.Page("/popup", "<title>Pop-up</title>");
  f.Start();
  f.keyboard.control = true;
  f.Open(f.Url("plain.localhost"));
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intPopUpsEaten == 1; }));
  Settle(300);
  EXPECT_FALSE(f.server.WasAsked(f.Url("plain.localhost", "/popup")));
  EXPECT_EQ(f.Count().intPopUpsAllowed, 0);
}

TEST_P(BrowserMonitoringTest, AScriptWrittenBlankPopUpIsDecidedWhenItOpens) {
  f.Page("/",
         "<title>Opener</title><script>const w = window.open('');"
         "w.document.write('<title>Written</title>');w.document.close();</script>");
  f.Page("/start", "<title>Start</title>");
  f.Start();
  f.Open(f.Url("plain.localhost", "/start"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("plain.localhost", "/start")));
  struct Case {
    int mode;
    bool eaten;
  };
  for (const Case c : {Case{1, true}, Case{3, false}}) {
    SCOPED_TRACE(c.mode);
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    const int before = f.Windows();
    const auto eaten = f.Count().intPopUpsEaten;
    const auto allowed = f.Count().intPopUpsAllowed;
    f.Open(f.Url("plain.localhost"));
    if (c.eaten) {
      ASSERT_TRUE(WaitUntil([&] { return f.Count().intPopUpsEaten == eaten + 1; }));
      // The opener stays; the pop-up goes.
      EXPECT_TRUE(WaitUntil([&] { return f.Windows() == before + 1; }, 5000))
          << ::testing::PrintToString(f.observer.events);
      Settle(300);
      EXPECT_EQ(f.Windows(), before + 1);
    } else {
      ASSERT_TRUE(WaitUntil([&] { return f.Count().intPopUpsAllowed == allowed + 1; }));
      EXPECT_TRUE(WaitUntil([&] { return f.Windows() == before + 2; }));
    }
  }
}

TEST_P(BrowserMonitoringTest, TheNotifyPromptDecidesThroughTheDialog) {
  f.Page("/", "<title>Notify</title>");
  f.WriteList("notifyurls.lst", {f.Url("ok.localhost"), f.Url("block.localhost")});
  f.Start();
  f.dialog.answers = {2, 3};

  // Ok: it loads, and later visits in this run are silent.
  f.Open(f.Url("ok.localhost", "/"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("ok.localhost", "/")));
  f.Open(f.Url("ok.localhost", "/?again"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("ok.localhost", "/?again")));
  EXPECT_EQ(f.dialog.asked.size(), 1u);

  // Block URL: refused, and moved from the notify list to the blocked list.
  f.Open(f.Url("block.localhost", "/"));
  ASSERT_TRUE(WaitUntil([&] { return f.dialog.asked.size() == 2; }));
  Settle(300);
  EXPECT_EQ(f.server.CountFrom("block.localhost"), 0);
  EXPECT_NE(f.ReadList("blockedurls.lst").find(f.Key("block.localhost")), std::string::npos);
  EXPECT_EQ(f.ReadList("notifyurls.lst").find(f.Key("block.localhost")), std::string::npos);
  EXPECT_NE(f.dialog.asked[0].find(f.Key("ok.localhost")), std::string::npos);
  // The answer itself counts nothing; the browser may ask for the address again, or a title
  // change may screen a window that is on it, and that is refused as blocked.
  // Firefox asks for the refused document once, and the answer itself counts nothing.
  if (Firefox()) {
    EXPECT_EQ(f.Count().intAdsBlocked, 0);
    return;
  }
  std::int64_t blockScreenings = 0;
  for (const char* event : {"BrowserNavigating", "LocationOnTitle"}) {
    for (const std::string& e : f.observer.Matching(event)) {
      blockScreenings += e.find(f.Key("block.localhost")) != std::string::npos;
    }
  }
  EXPECT_EQ(f.Count().intAdsBlocked, blockScreenings - 1);
}

// Every request of a window whose address is allowed goes: the page let through by "Allow Display"
// loads its banners in that very load, not only from the next one. The banner is asked for once
// the page's document is in: one written into the page's text may reach the browser before it has
// taken the new page as the window's, and then it is refused (the README says so).
TEST_P(BrowserMonitoringTest, APageAllowedByItsQuestionLoadsItsBannersAtOnce) {
  f.Page("/",
         "<title>Notify</title><script>document.addEventListener('DOMContentLoaded', () => {"
         "const banner = new Image(); banner.src = '" +
             f.Url("ads.localhost", "/banner.png").toUtf8() +
             "'; document.body.append(banner); });</script>");
  f.Page("/other", "<img src=\"" + f.Url("ads.localhost", "/other.png").toUtf8() + "\">");
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.Start();
  f.dialog.answers = {1};
  f.Open(f.Url("notify.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("ads.localhost", "/banner.png"), 5000))
      << f.server.Requests().join(' ').toStdString();
  EXPECT_NE(f.ReadList("allowedurls.lst").find(f.Key("notify.localhost")), std::string::npos);
  // A page that is not allowed still has its banner refused.
  f.Open(f.Url("site.localhost", "/other"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost", "/other")));
  Settle(500);
  EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost", "/other.png")));
  EXPECT_EQ(f.Paused(), 0);
}

TEST_P(BrowserMonitoringTest, OtherWindowsAreScreenedWhileAQuestionIsOpen) {
  f.Page("/", "<title>Page</title>" + Frame(f.Url("ads.localhost", "/banner")));
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.Start();
  bool screenedMeanwhile = false;
  f.dialog.whileOpen = [&] {
    f.Open(f.Url("other.localhost"));
    screenedMeanwhile = WaitUntil([&] {
      return f.server.WasAsked(f.Url("other.localhost")) && f.Count().intAdsBlocked >= 1;
    });
  };
  f.dialog.answers = {2};
  f.Open(f.Url("notify.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("notify.localhost")));
  EXPECT_TRUE(screenedMeanwhile);
  EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0);
  EXPECT_EQ(f.Paused(), 0);
}

TEST_P(BrowserMonitoringTest, ATitleChangeWhileShowingABlockedAddressClosesTheWindow) {
  f.Page("/",
         "<title>t0</title><script>let n = 0;"
         "setInterval(() => { document.title = 't' + (++n); }, 100);</script>");
  f.Start();
  f.Open(f.Url("turns-bad.localhost"));
  const auto titles = [&] {
    int n = 0;
    for (const std::string& e : f.observer.Matching("TitleChange")) n += e.back() != ' ';
    return n;
  };
  ASSERT_TRUE(WaitUntil([&] { return titles() >= 2; }))
      << ::testing::PrintToString(f.observer.events);
  const int before = f.Windows();

  f.program->State().lists.AddURL(f.Key("turns-bad.localhost"), ListCategory::kBlocked);
  EXPECT_TRUE(WaitUntil([&] { return f.Windows() == before - 1; }));
  EXPECT_GE(f.Count().intAdsBlocked, 1);
}

TEST_P(BrowserMonitoringTest, InterleavedWindowsEachNameTheirOwnWindow) {
  for (int i = 0; i < 8; ++i) {
    f.Page("/c" + QString::number(i), "<script>setTimeout(() => { location = '/c" +
                                          QByteArray::number(i + 1) + "'; }, 5)</script>");
  }
  f.Page("/c8", "<title>end</title>");
  f.Start();
  f.Open(f.Url("a.localhost", "/c0"));
  f.Open(f.Url("b.localhost", "/c0"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("a.localhost", "/c8")));
  ASSERT_TRUE(f.WaitForRequest(f.Url("b.localhost", "/c8")));
  // Each page a window shows is told on that window: every address of a host on one window, the
  // last one included, and the two hosts on two windows.
  const std::string prefix = "NavigateComplete ";
  std::map<std::string, std::set<std::string>> windowsOfHost;
  std::map<std::string, bool> endShown;
  ASSERT_TRUE(WaitUntil([&] {
    windowsOfHost.clear();
    endShown.clear();
    for (const std::string& e : f.observer.Matching(prefix)) {
      const auto handleEnd = e.find(' ', prefix.size());
      const std::string handle = e.substr(prefix.size(), handleEnd - prefix.size());
      const std::string url = e.substr(handleEnd + 1);
      for (const char* host : {"a", "b"}) {
        if (url.find(f.Key(QString::fromLatin1(host) + ".localhost")) == std::string::npos)
          continue;
        windowsOfHost[host].insert(handle);
        endShown[host] = endShown[host] || url.find("/c8") != std::string::npos;
      }
    }
    return endShown["a"] && endShown["b"];
  })) << ::testing::PrintToString(f.observer.Matching(prefix));
  ASSERT_EQ(windowsOfHost["a"].size(), 1u);
  ASSERT_EQ(windowsOfHost["b"].size(), 1u);
  EXPECT_NE(*windowsOfHost["a"].begin(), *windowsOfHost["b"].begin());
}

TEST_P(BrowserMonitoringTest, MonitoringResumesWhenTheBrowserIsStartedAgain) {
  f.Page("/", "<title>Site</title>" + Frame(f.Url("ads.localhost", "/banner")));
  f.Page("/again", "<title>Again</title>" + Frame(f.Url("ads.localhost", "/banner")));
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= 1; }));

  const qint64 pid = f.BrowserProcessId();
  ASSERT_GT(pid, 0);
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  if (Firefox()) {
    ASSERT_TRUE(WaitUntil([&] { return f.BrowserProcessId() == 0; }));
    // The host's socket may close a moment after the browser's exit is seen.
    EXPECT_TRUE(WaitUntil([&] { return !f.program->Firefox()->RulesInPlace(); }));
  } else {
    ASSERT_TRUE(WaitUntil([&] { return !f.program->Browser().IsConnected(); }));
    EXPECT_EQ(f.Windows(), 0);
  }
  EXPECT_TRUE(f.program->Events().Enabled());

  const auto blocked = f.Count().intAdsBlocked;
  f.Open(f.Url("site.localhost", "/again"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost", "/again")));
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked > blocked; }));
  EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0);
}

GOBBLEROO_FOR_EACH_BROWSER(BrowserMonitoringTest);

}  // namespace
}  // namespace gobbleroo::test
