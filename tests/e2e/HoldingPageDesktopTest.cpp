#include <gtest/gtest.h>

#include <QDir>

#include "RealDesktop.h"
#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// The program in this process, its browser headed on a real X desktop: a page of a notify host
// waits on the holding page while its question is open, and the user types and turns the wheel
// over it. Only the answer to the question decides.
class HoldingPageDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
    display_ = qgetenv("DISPLAY");
    qputenv("DISPLAY", desktop.Display().toUtf8());
    QStringList flags = TestBrowserFlags();
    flags.removeIf(
        [](const QString& flag) { return flag.startsWith(QLatin1String("--headless")); });
    flags << QStringLiteral("--window-position=0,0") << QStringLiteral("--window-size=1000,700");
    f.browserFlags = flags;
  }
  void TearDown() override {
    if (!display_.isNull()) qputenv("DISPLAY", display_);
  }

  bool Holding(const QString& address) {
    for (const auto& w : f.program->Browser().Windows()) {
      if (w->LocationURL().find("/hold.html#" + address.toStdString()) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  std::string Lists() {
    std::string all;
    for (const char* list : {"allowedurls.lst", "blockedurls.lst", "notifyurls.lst"}) {
      all += f.ReadList(list) + "|";
    }
    return all;
  }
  void Shot(const char* name) {
    const QString shots = qEnvironmentVariable("GOBBLEROO_SCREENSHOTS");
    if (shots.isEmpty()) return;
    QDir().mkpath(shots);
    desktop.Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                           shots + QLatin1Char('/') + QLatin1String(name)});
  }

  RealDesktop desktop;
  ProgramFixture f;

 private:
  QByteArray display_;
};

// Keys a user may press at a page that seems stuck (Return, space, Escape, Tab, a "y", digits, the
// arrows, a reload's F5) and wheel turns over it: the page stays held, the host sees nothing and
// nothing is filed; the answer to the question still decides afterwards.
TEST_F(HoldingPageDesktopTest, KeysAndWheelTurnsOverTheHoldingPageAnswerNothing) {
  const QString target = f.Url("notify.localhost", "/landing");
  f.Page("/start", "<title>start</title><script>setTimeout(() => location.href = '" +
                       target.toUtf8() + "', 200);</script>");
  f.Page("/landing", "<title>landing</title>");
  f.WriteList("notifyurls.lst", {f.Url("notify.localhost")});
  f.Start();
  bool held = false, focused = false, stillHeld = false, untouched = false, unfiled = false;
  std::size_t asked = 0;
  f.dialog.whileOpen = [&] {
    held = WaitUntil([&] { return Holding(target); }, 10000);
    const QString browser = desktop.Activate(QStringLiteral("Gobbleroo is waiting"));
    if (browser.isEmpty()) return;
    Settle(500);  // the creature drawn
    Shot("holding-page.png");
    const std::string lists = Lists();
    // The keyboard goes to the page: a click on its empty lower part.
    desktop.PointAt(browser, 500, 600);
    desktop.Click(1);
    focused = desktop.Active() == browser;
    desktop.Keys({"Return", "space", "Escape", "Tab", "Return", "y", "1", "2", "3", "Down", "Up",
                  "shift+Tab", "space", "F5"});
    for (int turn = 0; turn < 6; ++turn) desktop.Click(turn < 3 ? 5 : 4);
    Settle(1500);
    stillHeld = Holding(target);
    untouched = f.server.CountFrom("notify.localhost") == 0;
    unfiled = Lists() == lists;
    asked = f.dialog.asked.size();
  };
  f.dialog.answers = {2};  // OK: this time
  f.Open(f.Url("site.localhost", "/start"));
  ASSERT_TRUE(WaitUntil([&] { return !f.dialog.asked.empty(); }, 30000));
  EXPECT_TRUE(held);
  EXPECT_TRUE(focused) << "the keys went elsewhere";
  EXPECT_TRUE(stillHeld) << "a key or the wheel let the page go";
  EXPECT_TRUE(untouched);
  EXPECT_TRUE(unfiled) << "a key or the wheel filed an answer";
  EXPECT_EQ(asked, 1u);
  EXPECT_TRUE(f.WaitForRequest(target, 15000)) << "the user's answer let it load";
  Settle(500);
  EXPECT_EQ(f.dialog.asked.size(), 1u);
  EXPECT_TRUE(f.reporter.reports.empty());
}

}  // namespace
}  // namespace gobbleroo::test
