#include <gtest/gtest.h>

#include "E2eSupport.h"

namespace gobbleroo::test {
namespace {

// Pages written to get past the monitoring, each beside a control that must still load. The
// blocked host is ads.localhost.
class HostilePagesTest : public ::testing::Test {
 protected:
  HostilePagesTest() { f.WriteList("blockedurls.lst", {f.Url("ads.localhost")}); }

  QByteArray U(const char* host, const char* path) const {
    return f.Url(QString::fromLatin1(host), QString::fromLatin1(path)).toUtf8();
  }
  bool SawTitle(const std::string& text, int timeoutMs = 20000) {
    return WaitUntil(
        [&] {
          for (const std::string& e : f.observer.Matching("TitleChange")) {
            if (e.size() >= text.size() &&
                e.compare(e.size() - text.size(), text.size(), text) == 0)
              return true;
          }
          return false;
        },
        timeoutMs);
  }
  // Nothing was asked of the blocked host, and nothing waits for an answer.
  void ExpectNothingFromAds() {
    Settle(300);
    EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0)
        << f.server.Requests().join(' ').toStdString();
    EXPECT_EQ(f.program->Browser().PausedRequests(), 0);
  }

  ProgramFixture f;
};

TEST_F(HostilePagesTest, CrossSiteFramesAreScreenedOnEveryLaterNavigation) {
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

TEST_F(HostilePagesTest, APopUpWhoseOpenerClosesAtOnceIsStillDecided) {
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

TEST_F(HostilePagesTest, WindowsOpenedByModifierClicksArePopUps) {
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
  for (const Case c : {Case{1, false, false}, Case{3, false, true}, Case{1, true, true}}) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.controlHeld ? " control held" : ""));
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    f.keyboard.control = c.controlHeld;
    const QString host = QStringLiteral("clicks%1%2.localhost").arg(c.mode).arg(c.controlHeld);
    const auto counted = [&, before = f.Count().intPopUpsAllowed + f.Count().intPopUpsEaten] {
      return f.Count().intPopUpsAllowed + f.Count().intPopUpsEaten - before;
    };
    f.Open(f.Url(host));
    if (!c.controlHeld) EXPECT_TRUE(WaitUntil([&] { return counted() == 3; }));
    for (const char* path : {"/ctrl", "/shift", "/middle"}) {
      SCOPED_TRACE(path);
      if (c.opens) {
        EXPECT_TRUE(f.WaitForRequest(f.Url(host, QString::fromLatin1(path))));
      } else {
        Settle(200);
        EXPECT_FALSE(f.server.WasAsked(f.Url(host, QString::fromLatin1(path))));
      }
    }
    EXPECT_EQ(counted(), c.controlHeld ? 0 : 3);
  }
  f.keyboard.control = false;
}

TEST_F(HostilePagesTest, AnOversizedPostIsAnsweredAndStillScreened) {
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

}  // namespace
}  // namespace gobbleroo::test
