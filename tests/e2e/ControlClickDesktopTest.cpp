#include <gtest/gtest.h>

#include <QByteArray>
#include <QUrl>

#include "RealDesktop.h"
#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// The program in this process, its browser headed on a real X desktop, clicked with the real
// pointer and keyboard: the page's events are the browser's trusted ones. The keyboard the program
// reads is the fixture's, held down together with the real key. The blocked host is ads.localhost,
// whose pages the browser's rules refuse.
class ControlClickDesktopTest : public ::testing::Test {
 protected:
  // The page begins about 87 pixels below the window's top, under the tabs and the address bar.
  static constexpr int kTop = 87;

  void SetUp() override {
    if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
    display_ = qgetenv("DISPLAY");
    qputenv("DISPLAY", desktop.Display().toUtf8());
    QStringList flags = TestBrowserFlags();
    flags.removeIf(
        [](const QString& flag) { return flag.startsWith(QLatin1String("--headless")); });
    flags << QStringLiteral("--window-position=0,0") << QStringLiteral("--window-size=1000,700");
    f.browserFlags = flags;
    f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  }
  void TearDown() override {
    f.keyboard.control = false;
    if (!display_.isNull()) qputenv("DISPLAY", display_);
  }

  QByteArray U(const char* host, const char* path) const {
    return f.Url(QString::fromLatin1(host), QString::fromLatin1(path)).toUtf8();
  }
  QString Activate(const QString& title) { return desktop.Activate(title); }
  // Control down, on the desktop and for the program.
  void HoldControl(bool down) {
    desktop.Run(
        QStringLiteral("xdotool"),
        {down ? QStringLiteral("keydown") : QStringLiteral("keyup"), QStringLiteral("ctrl")});
    f.keyboard.control = down;
  }
  int Titles(const std::string& title) const {
    int seen = 0;
    for (const std::string& e : f.observer.Matching("TitleChange")) {
      seen +=
          e.size() >= title.size() && e.compare(e.size() - title.size(), title.size(), title) == 0;
    }
    return seen;
  }
  // The title changes since the first events that the screening counted (those of a window at
  // an address).
  int TitlesCounted(std::size_t first) const { return f.observer.TitleScreenings(first); }
  int ErrorPages() const {
    int shown = 0;
    for (const std::string& e : f.observer.Matching("NavigateComplete")) {
      shown += e.find("chrome-error://") != std::string::npos;
    }
    return shown;
  }

  RealDesktop desktop;
  ProgramFixture f;

 private:
  QByteArray display_;
};

// The user's Control-click asks for a page of a blocked host: the link into a new tab, or the
// window a button opens. It loads, once, and counts as the same click to an unlisted host does
// (no refusal, no pop-up counted, nothing recorded); the page's own move to itself a moment later,
// a plain navigation in the same tab, is refused by the browser's rules again (its error page).
TEST_F(ControlClickDesktopTest, AControlClickLoadsTheBlockedPageItAsksForOnce) {
  f.Page("/",
         "<title>Clicks</title><body style='margin:0'><style>.p{position:absolute;"
         "width:300px;height:250px;display:block}</style>"
         "<a class=p style='left:0;top:0' href='" +
             U("other.localhost", "/by-link") +
             "' target=_blank>o</a>"
             "<a class=p style='left:350px;top:0' href='" +
             U("ads.localhost", "/by-link") +
             "' target=_blank>l</a>"
             "<button class=p style='left:0;top:300px' onclick=\"window.open('" +
             U("ads.localhost", "/by-button") + "')\">b</button>",
         QStringLiteral("home.localhost"));
  // Its title names the host of its referrer. Loaded, it goes to itself again once every click is
  // made and counted. No icon: the browser's rules would refuse a blocked host's.
  for (const char* path : {"/by-link", "/by-button"}) {
    f.Page(QString::fromLatin1(path),
           "<link rel=icon href='data:,'><script>document.write('<title>Loaded from ' +"
           "  (document.referrer ? new URL(document.referrer).host : 'nowhere') + '</title>');"
           "if (!sessionStorage.getItem('again')) { sessionStorage.setItem('again', '1');"
           "  setTimeout(() => location.assign(location.href), 7000); }</script>");
  }
  f.Start();
  f.Open(f.Url("home.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("home.localhost"), 30000));
  // The page clicked in is counted, from the browser's events, before the clicks are.
  ASSERT_TRUE(WaitUntil([&] { return f.Count().intURLsAccessed >= 1 + TitlesCounted(0); }));

  struct Case {
    const char* host;
    const char* path;
    int x;
    int y;
  };
  Counters unlisted{};
  for (const Case c : {Case{"other.localhost", "/by-link", 150, kTop + 125},
                       Case{"ads.localhost", "/by-link", 500, kTop + 125},
                       Case{"ads.localhost", "/by-button", 150, kTop + 425}}) {
    const QString url = f.Url(QString::fromLatin1(c.host), QString::fromLatin1(c.path));
    SCOPED_TRACE(url.toStdString());
    const QString browser = Activate(QStringLiteral("Clicks"));
    ASSERT_FALSE(browser.isEmpty());
    const Counters before = f.Count();
    // The page clicked in was the referrer, as for any click.
    const std::string loadedTitle =
        "Loaded from " + QUrl(f.Url("home.localhost")).authority().toStdString();
    const int titles = Titles(loadedTitle);
    const std::size_t events = f.observer.events.size();
    desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                            browser, QString::number(c.x), QString::number(c.y)});
    HoldControl(true);
    desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    // The user lets go once the page is there.
    const bool loaded = f.WaitForRequest(url, 15000);
    const bool titled = WaitUntil([&] { return Titles(loadedTitle) > titles; }, 5000);
    HoldControl(false);
    ASSERT_TRUE(loaded) << f.server.Requests().join(' ').toStdString()
                        << ::testing::PrintToString(f.observer.events);
    EXPECT_TRUE(titled) << ::testing::PrintToString(f.observer.Matching("TitleChange"));
    // The browser's rules report what they refused within half a second.
    Settle(1000);
    const Counters after = f.Count();
    // Each title the page reports counts as an address accessed; how many it reports (an empty
    // one first, or not) is the browser's timing.
    const Counters counted{after.intURLsAccessed - before.intURLsAccessed - TitlesCounted(events),
                           after.intNewURLs - before.intNewURLs,
                           after.intAdsBlocked - before.intAdsBlocked,
                           after.intPopUpsAllowed - before.intPopUpsAllowed,
                           after.intPopUpsEaten - before.intPopUpsEaten};
    if (QLatin1String(c.host) == QLatin1String("other.localhost")) {
      unlisted = counted;
      EXPECT_EQ(unlisted.intURLsAccessed, 1);
      EXPECT_EQ(unlisted.intAdsBlocked, 0);
      EXPECT_EQ(unlisted.intNewURLs, 0);
    } else {
      EXPECT_EQ(counted.intURLsAccessed, unlisted.intURLsAccessed)
          << ::testing::PrintToString(f.observer.events);
      EXPECT_EQ(counted.intAdsBlocked, 0);
      EXPECT_EQ(counted.intNewURLs, 0);
      EXPECT_EQ(counted.intPopUpsAllowed, 0);
      EXPECT_EQ(counted.intPopUpsEaten, 0);
    }
    EXPECT_EQ(f.server.Requests().filter(url).size(), 1);
  }

  // The unlisted page goes to itself again; the blocked ones are refused by the browser's rules
  // now.
  const auto blocked = f.Count().intAdsBlocked;
  EXPECT_TRUE(WaitUntil(
      [&] { return f.server.Requests().filter(f.Url("other.localhost", "/by-link")).size() == 2; },
      15000));
  EXPECT_TRUE(
      WaitUntil([&] { return ErrorPages() >= 2 && f.Count().intAdsBlocked >= blocked + 2; }, 10000))
      << ::testing::PrintToString(f.observer.Matching("NavigateComplete"));
  for (const char* path : {"/by-link", "/by-button"}) {
    EXPECT_EQ(f.server.Requests().filter(f.Url("ads.localhost", QString::fromLatin1(path))).size(),
              1)
        << path;
  }
  EXPECT_TRUE(f.reporter.reports.empty());
}

// Control held while the page has the keyboard (the user copying text): the page's own move to a
// blocked page is refused, as without the key.
TEST_F(ControlClickDesktopTest, APagesOwnMoveToABlockedPageWhileControlIsHeldIsRefused) {
  f.Page("/",
         "<title>Copying</title><script>addEventListener('keydown', (e) => {"
         "  if (e.ctrlKey) location = '" +
             U("ads.localhost", "/by-key") + "'; });</script>",
         QStringLiteral("home.localhost"));
  f.Start();
  f.Open(f.Url("home.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("home.localhost"), 30000));
  const QString browser = Activate(QStringLiteral("Copying"));
  ASSERT_FALSE(browser.isEmpty());
  // Into the page, as a user clicks before copying.
  desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                          browser, QStringLiteral("300"), QStringLiteral("300"),
                                          QStringLiteral("click"), QStringLiteral("1")});
  Settle(300);
  const auto blocked = f.Count().intAdsBlocked;
  HoldControl(true);
  // The page moved: the browser shows the error page of the refusal.
  EXPECT_TRUE(WaitUntil([&] { return ErrorPages() >= 1; }, 10000))
      << ::testing::PrintToString(f.observer.events);
  Settle(1500);
  HoldControl(false);
  EXPECT_FALSE(f.server.WasAsked(f.Url("ads.localhost", "/by-key")));
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked == blocked + 1; }, 5000))
      << f.Count().intAdsBlocked;
}

// The user's Control-click on a button that moves its own page to a blocked one: that page loads
// in the same window, once.
TEST_F(ControlClickDesktopTest, TheClickedPagesMoveToABlockedPageLoads) {
  f.Page("/",
         "<title>Moving</title><body style='margin:0'><button style='position:absolute;left:0;"
         "top:0;width:400px;height:250px' onclick=\"location = '" +
             U("ads.localhost", "/here") + "'\">m</button>",
         QStringLiteral("home.localhost"));
  f.Page("/here", "<title>Here</title><link rel=icon href='data:,'>");
  f.Start();
  f.Open(f.Url("home.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("home.localhost"), 30000));
  const QString browser = Activate(QStringLiteral("Moving"));
  ASSERT_FALSE(browser.isEmpty());
  desktop.Run(QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QStringLiteral("--window"), browser,
               QStringLiteral("200"), QString::number(kTop + 125)});
  HoldControl(true);
  desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
  const QString url = f.Url("ads.localhost", "/here");
  EXPECT_TRUE(f.WaitForRequest(url, 10000)) << ::testing::PrintToString(f.observer.events);
  Settle(500);
  HoldControl(false);
  EXPECT_EQ(f.server.Requests().filter(url).size(), 1);
}

}  // namespace
}  // namespace gobbleroo::test
