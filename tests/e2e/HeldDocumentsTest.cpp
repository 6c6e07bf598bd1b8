// Documents whose decision needs the user wait on the extension's holding page: the host sees
// nothing before the answer, and after "let it load" it gets the request as it would have without
// the hold (its referrer, the same history entry).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "browser/cdp/GuardExtension.h"
#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

class HeldDocumentsTest : public ::testing::Test {
 protected:
  QByteArray U(const QString& host, const QString& path) { return f.Url(host, path).toUtf8(); }
  // What the windows show, joined.
  std::string Locations() {
    std::string all;
    for (const auto& w : f.program->Browser().Windows()) all += w->LocationURL() + " ";
    return all;
  }
  bool Holding(const QString& address) {
    return Locations().find("/hold.html#" + address.toStdString()) != std::string::npos;
  }
  // "/startN" moves to host N's "/landing" a moment after it loads; the landing asks for "/seen".
  void StartPagesTo(const std::vector<QString>& hosts) {
    for (std::size_t i = 0; i < hosts.size(); ++i) {
      f.Page(QStringLiteral("/start%1").arg(i),
             "<title>start</title><script>setTimeout(() => location.href = '" +
                 U(hosts[i], "/landing") + "', 200);</script>");
    }
    f.Page("/landing", "<title>landing</title><script>new Image().src = '/seen';</script>");
  }

  ProgramFixture f;
};

TEST_F(HeldDocumentsTest, APageIsHeldUntilTheAnswerThenLoadsWithItsReferrerInTheSameEntry) {
  const QString target = f.Url("notify.localhost", "/landing?x=1");
  f.Page("/start",
         "<title>start</title><script>new Image().src = '/start?h=' + history.length; "
         "setTimeout(() => location.href = '" +
             target.toUtf8() + "', 200);</script>");
  f.Page("/landing?x=1",
         "<title>landing</title><script>new Image().src = '/seen?h=' + "
         "history.length;</script>");
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.Start();
  bool heldMeanwhile = false;
  f.dialog.whileOpen = [&] {
    heldMeanwhile = WaitUntil([&] { return Holding(target); }, 5000);
    Settle(500);  // the page would have had time to reach the host
    heldMeanwhile = heldMeanwhile && f.server.CountFrom("notify.localhost") == 0;
  };
  f.dialog.answers = {2};  // OK: this time
  f.Open(f.Url("site.localhost", "/start"));
  ASSERT_TRUE(f.WaitForRequest(target)) << Locations();
  EXPECT_TRUE(heldMeanwhile) << Locations();
  ASSERT_EQ(f.dialog.asked.size(), 1u);
  EXPECT_NE(f.dialog.asked[0].find(f.Key("notify.localhost")), std::string::npos);
  // As the host would have had it without the hold: the referrer the page sent, one entry more
  // than the first page.
  EXPECT_EQ(f.server.RefererOf(target), f.Url("site.localhost"));
  const QStringList& asked = f.server.Requests();
  const auto first = std::find_if(asked.begin(), asked.end(),
                                  [](const QString& r) { return r.contains("/start?h="); });
  ASSERT_NE(first, asked.end());
  const int before = first->section('=', -1).toInt();
  EXPECT_TRUE(f.WaitForRequest(f.Url("notify.localhost", "/seen?h=%1").arg(before + 1), 5000))
      << asked.join(' ').toStdString();
  Settle(300);
  EXPECT_EQ(f.dialog.asked.size(), 1u);
  EXPECT_TRUE(f.reporter.reports.empty());
}

// A page whose address meets a keyword is held as a notify page is: the host sees nothing before
// the answer, one question, and the answer does what it says (a page let load arrives with the
// referrer it had; a refused one stays on the holding page and never reaches its host).
TEST_F(HeldDocumentsTest, AKeywordPageIsHeldUntilTheAnswerAndTheAnswerHolds) {
  f.WriteList("learn.lst", {QStringLiteral("casino")});
  f.WriteList("naughty.lst", {QStringLiteral("racy")});
  struct Case {
    const char* host;
    int answer;  // 1 Allow URL, 2 Block URL, 3 Notify URL
    bool loads;
    const char* filedIn;
  };
  const Case cases[] = {
      {"casino-allow.localhost", 1, true, "allowedurls.lst"},
      {"casino-block.localhost", 2, false, "blockedurls.lst"},
      {"racy-notify.localhost", 3, true, "notifyurls.lst"},
      {"racy-block.localhost", 2, false, "blockedurls.lst"},
  };
  std::vector<QString> hosts;
  for (const Case& c : cases) hosts.push_back(QString::fromLatin1(c.host));
  StartPagesTo(hosts);
  f.Start();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const QString host = QString::fromLatin1(c.host);
    const QString target = f.Url(host, "/landing");
    SCOPED_TRACE(c.host);
    const std::size_t asked = f.dialog.asked.size();
    bool heldMeanwhile = false;
    f.dialog.whileOpen = [&] {
      heldMeanwhile = WaitUntil([&] { return Holding(target); }, 5000);
      Settle(500);  // the page would have had time to reach the host
      heldMeanwhile = heldMeanwhile && f.server.CountFrom(host) == 0;
    };
    f.dialog.answers = {c.answer};
    const QString from = QStringLiteral("from%1.localhost").arg(i);
    f.Open(f.Url(from, QStringLiteral("/start%1").arg(i)));
    ASSERT_TRUE(WaitUntil([&] { return f.dialog.asked.size() > asked; }, 15000)) << Locations();
    EXPECT_NE(f.dialog.asked.back().find(f.Key(host)), std::string::npos);
    EXPECT_TRUE(heldMeanwhile) << Locations();
    if (c.loads) {
      ASSERT_TRUE(f.WaitForRequest(f.Url(host, "/seen"), 10000)) << Locations();
      EXPECT_EQ(f.server.RefererOf(target).toStdString(), f.Url(from).toStdString());
    } else {
      Settle(1500);
      EXPECT_EQ(f.server.CountFrom(host), 0);
      EXPECT_TRUE(Holding(target)) << Locations();
    }
    Settle(300);
    EXPECT_EQ(f.dialog.asked.size(), asked + 1);
    EXPECT_NE(f.ReadList(c.filedIn).find(f.Key(host)), std::string::npos);
  }
  EXPECT_TRUE(f.reporter.reports.empty()) << ::testing::PrintToString(f.reporter.Locations());
}

// The guard's worker and the holding page live in the extension's process. Killed while a page
// waits there, nothing reaches the host before the answer, and the answer given after the worker
// is back still does what it says. The second case is held by the worker started after the
// first kill.
TEST_F(HeldDocumentsTest, TheAnswerHoldsAfterTheExtensionsProcessIsKilledWhileAPageWaits) {
  struct Case {
    const char* host;
    int answer;  // 2 OK: this time, 3 Block URL
    bool loads;
  };
  const Case cases[] = {{"notify-ok.localhost", 2, true}, {"notify-block.localhost", 3, false}};
  std::vector<QString> notify;
  std::vector<QString> hosts;
  for (const Case& c : cases) {
    hosts.push_back(QString::fromLatin1(c.host));
    notify.push_back(f.Url(hosts.back()));
  }
  StartPagesTo(hosts);
  f.WriteList("notifyurls.lst", notify);
  f.Start();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const QString host = QString::fromLatin1(c.host);
    const QString target = f.Url(host, "/landing");
    SCOPED_TRACE(c.host);
    const std::size_t asked = f.dialog.asked.size();
    bool held = false, killed = false, untouched = false;
    f.dialog.whileOpen = [&] {
      held = WaitUntil([&] { return Holding(target); }, 5000);
      const std::vector<pid_t> guard =
          ProcessesUnder(static_cast<pid_t>(f.BrowserProcessId()), "--extension-process");
      killed = guard.size() == 1 && ::kill(guard[0], SIGKILL) == 0;
      // The program starts the worker again within a second or two.
      Settle(4000);
      untouched = f.server.CountFrom(host) == 0;
    };
    // Asked again after the kill: the same answer.
    f.dialog.answers = {c.answer, c.answer};
    const QString from = QStringLiteral("from%1.localhost").arg(i);
    f.Open(f.Url(from, QStringLiteral("/start%1").arg(i)));
    ASSERT_TRUE(WaitUntil([&] { return f.dialog.asked.size() > asked; }, 15000)) << Locations();
    EXPECT_TRUE(held) << Locations();
    ASSERT_TRUE(killed);
    EXPECT_TRUE(untouched);
    if (c.loads) {
      EXPECT_TRUE(f.WaitForRequest(f.Url(host, "/seen"), 15000)) << Locations();
      EXPECT_EQ(f.server.RefererOf(target).toStdString(), f.Url(from).toStdString());
    } else {
      Settle(3000);
      EXPECT_EQ(f.server.CountFrom(host), 0) << Locations();
      EXPECT_TRUE(Holding(target)) << Locations();
    }
    EXPECT_LE(f.dialog.asked.size(), asked + 2);
  }
  EXPECT_TRUE(f.reporter.reports.empty()) << ::testing::PrintToString(f.reporter.Locations());
}

// A held page let load counts as the same page does once its host is let through for the run and
// it is no longer held: "URLs Accessed" once (neither the holding page nor the release is another
// document), and a notify host is never new.
TEST_F(HeldDocumentsTest, AHeldPageLetLoadCountsAsTheSamePageLetThroughUnheld) {
  const QString target = f.Url("notify.localhost", "/landing");
  f.Page("/start", "<title>start</title><script>setTimeout(() => location.href = '" +
                       target.toUtf8() + "', 200);</script>");
  f.Page("/landing", "<title>landing</title><script>new Image().src = '/seen';</script>");
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.Start();
  f.dialog.answers = {2};  // OK: this time
  const auto seen = [&] {
    const QStringList& asked = f.server.Requests();
    return std::count_if(asked.begin(), asked.end(),
                         [](const QString& r) { return r.contains("/seen"); });
  };
  // Each from a start page of a host of its own, so that both start pages are new.
  struct Load {
    std::int64_t accessed, added;
  };
  std::vector<Load> loads;
  for (const char* site : {"first.localhost", "second.localhost"}) {
    const Counters before = f.Count();
    const std::size_t events = f.observer.events.size();
    f.Open(f.Url(site, "/start"));
    ASSERT_TRUE(
        WaitUntil([&] { return seen() == static_cast<std::ptrdiff_t>(loads.size()) + 1; }, 15000))
        << Locations();
    // The navigation events come over a take or two late.
    Settle(2500);
    // Each title the page reports counts too; how many it reports is the browser's timing.
    loads.push_back(
        {f.Count().intURLsAccessed - before.intURLsAccessed - f.observer.TitleScreenings(events),
         f.Count().intNewURLs - before.intNewURLs});
  }
  ASSERT_EQ(f.dialog.asked.size(), 1u);  // the second was not held
  EXPECT_EQ(loads[0].accessed, 2);       // the start page and the landing page
  EXPECT_EQ(loads[1].accessed, 2);
  EXPECT_EQ(loads[0].added, 1);  // the start page
  EXPECT_EQ(loads[1].added, 1);
  EXPECT_FALSE(f.program->State().lists.IsNewURL(f.Key("notify.localhost")));
  EXPECT_TRUE(f.reporter.reports.empty());
}

// "Block URL": the host never sees the frame, also when the page that holds it fights back: it
// sends its frame to the address again and again and goes back in history while the question is
// open. One question, and the answer filed as ever.
TEST_F(HeldDocumentsTest, AHeldFrameStaysRefusedWhateverItsPageDoes) {
  const QString target = f.Url("notify.localhost", "/frame");
  f.Page("/blank", "<title>blank</title>");
  f.Page("/fight",
         "<title>fight</title><iframe name='f' src='/blank'></iframe><script>"
         "let n = 0; setInterval(() => { ++n; if (n === 4) history.back(); "
         "else window.frames.f.location.href = '" +
             target.toUtf8() + "'; }, 250);</script>");
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.Start();
  f.dialog.whileOpen = [&] { Settle(2000); };
  f.dialog.answers = {3};  // Block URL
  f.Open(f.Url("site.localhost", "/fight"));
  ASSERT_TRUE(WaitUntil([&] { return !f.dialog.asked.empty(); }));
  Settle(1500);
  EXPECT_EQ(f.server.CountFrom("notify.localhost"), 0)
      << f.server.Requests().join(' ').toStdString();
  EXPECT_EQ(f.dialog.asked.size(), 1u);
  EXPECT_NE(f.ReadList("blockedurls.lst").find(f.Key("notify.localhost")), std::string::npos);
  EXPECT_TRUE(f.reporter.reports.empty());
}

// A form posted to a notify host is refused by the rules (a redirect would lose its body) and the
// question asked; after "Allow URL" the form sent again goes.
TEST_F(HeldDocumentsTest, APostToAHeldAddressIsRefusedAndAsked) {
  const QString target = f.Url("notify.localhost", "/form");
  f.Page("/post", "<title>post</title><form method='post' action='" + target.toUtf8() +
                      "'><input name='k' value='v'></form><script>setTimeout(() => "
                      "document.forms[0].submit(), 200);</script>");
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.Start();
  f.dialog.answers = {1};  // Allow URL
  f.Open(f.Url("site.localhost", "/post"));
  ASSERT_TRUE(WaitUntil([&] { return !f.dialog.asked.empty(); }));
  EXPECT_NE(f.dialog.asked[0].find(f.Key("notify.localhost")), std::string::npos);
  Settle(500);
  EXPECT_EQ(f.server.CountFrom("notify.localhost"), 0);
  EXPECT_NE(f.ReadList("allowedurls.lst").find(f.Key("notify.localhost")), std::string::npos);
  f.Open(f.Url("site.localhost", "/post"));
  EXPECT_TRUE(f.WaitForRequest(target, 10000));
  EXPECT_EQ(f.dialog.asked.size(), 1u);
  EXPECT_TRUE(f.reporter.reports.empty());
}

}  // namespace
}  // namespace gobbleroo::test
