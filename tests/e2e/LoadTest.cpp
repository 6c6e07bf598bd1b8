#include <gtest/gtest.h>

#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// Ten windows that each navigate a hundred times, loading images of their own and of a blocked
// host and opening bursts of pop-ups on the way: nothing hangs, every paused request is answered,
// every pop-up is decided, and the program's own timers keep running meanwhile.
TEST(LoadTest, TenWindowsOfAHundredNavigationsWithPopUpBursts) {
  constexpr int kWindows = 10;
  constexpr int kNavigations = 100;
  constexpr int kBurstEvery = 25;
  constexpr int kBurst = 3;
  ProgramFixture f;
  f.dynamicPages = [&f](const QString&, const QString& path) {
    QByteArray body = "<title>" + path.toUtf8() + "</title>";
    if (path.startsWith(QLatin1String("/load/"))) {
      const int n = path.mid(6).toInt();
      // Sub-resources of its own and of the blocked host.
      body += "<img src='/pixel/" + QByteArray::number(n) +
              "'><img src='http://ads.localhost:" + QByteArray::number(f.server.Port()) +
              "/pixel/" + QByteArray::number(n) + "'>";
      body += "<script>";
      if (n % kBurstEvery == 0) {
        body += "for (let i = 0; i < " + QByteArray::number(kBurst) +
                "; ++i) window.open('/burst/" + QByteArray::number(n) + "/' + i);";
      }
      if (n < kNavigations) {
        body += "onload = () => setTimeout(() => { location = '/load/" + QByteArray::number(n + 1) +
                "'; }, 0);";
      }
      body += "</script>";
    }
    return LoopbackServer::Response{200, body, {}};
  };
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.Start();  // pop-up mode 1: every burst is eaten
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(50);

  for (int w = 0; w < kWindows; ++w)
    f.Open(f.Url(QStringLiteral("w%1.localhost").arg(w), "/load/0"));
  const auto finished = [&] {
    for (int w = 0; w < kWindows; ++w) {
      const QString last = f.Url(QStringLiteral("w%1.localhost").arg(w),
                                 QStringLiteral("/load/%1").arg(kNavigations));
      if (!f.server.WasAsked(last)) return false;
    }
    return true;
  };
  ASSERT_TRUE(WaitUntil(finished, 200000)) << f.server.Requests().size() << " requests";
  const auto eaten =
      static_cast<std::int64_t>(kWindows * (kNavigations / kBurstEvery + 1) * kBurst);
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intPopUpsEaten == eaten; }, 30000))
      << f.Count().intPopUpsEaten;
  EXPECT_TRUE(WaitUntil([&] { return f.program->Browser().PausedRequests() == 0; }));
  for (const QString& r : f.server.Requests()) {
    EXPECT_FALSE(r.contains("/burst/")) << r.toStdString();
    EXPECT_FALSE(r.contains("ads.localhost")) << r.toStdString();
  }
  EXPECT_GE(f.server.Requests().filter(QStringLiteral("/pixel/")).size(), kWindows * kNavigations);
  // What the browser refused itself is counted from its report, taken every half second.
  EXPECT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked >= kWindows * kNavigations; }))
      << f.Count().intAdsBlocked;
  EXPECT_EQ(f.Count().intPopUpsAllowed, 0);
  EXPECT_GE(f.Count().intURLsAccessed, kWindows * (kNavigations + 1));
  EXPECT_GT(ticks, 0);
  EXPECT_TRUE(f.reporter.reports.empty());
}

}  // namespace
}  // namespace gobbleroo::test
