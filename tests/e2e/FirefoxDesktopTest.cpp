// The protected Firefox headed on a desktop of the test's own, clicked as a user clicks.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <cstdlib>
#include <string>

#include "RealDesktop.h"
#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// Sets a variable for the test's life and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// A link that opens a new tab, the user's click on it a pop-up decided by the pop-up mode as any
// other: eaten in "Block All Except Allowed URLs", its page never asked for; let through and
// counted in "Don't Block Any Pop-Ups". With Control held by the user, it opens in any mode and
// counts as neither.
TEST(FirefoxDesktopTest, AUsersClickOnALinkToANewTabIsDecidedByTheMode) {
  if (QStandardPaths::findExecutable(QStringLiteral("firefox-esr")).isEmpty()) {
    GTEST_SKIP() << "firefox-esr is not installed";
  }
  RealDesktop desktop;
  if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
  const ScopedVariable display("DISPLAY", desktop.Display().toStdString());
  ProgramFixture f;
  f.UseFirefox(QStringLiteral(GOBBLEROO_EXECUTABLE));
  f.firefoxFlags.clear();
  struct Case {
    int mode;
    bool control;
    bool opens;
  };
  const Case cases[] = {{1, false, false}, {3, false, true}, {1, true, true}};
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const QByteArray n = QByteArray::number(i);
    // The whole page is the link, wherever the window is drawn.
    f.Page("/clicks" + n, "<title>Clicks</title><a href='/clicked" + n +
                              "' target=_blank style='position:fixed;inset:0;display:block'>x</a>");
    f.Page("/clicked" + n, "<title>Opened</title>");
  }
  f.Start();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(c.mode) + (c.control ? " with Control" : ""));
    const QString n = QString::number(i);
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    const QString page = f.Url("plain.localhost", "/clicks" + n);
    f.Open(page);
    ASSERT_TRUE(f.WaitForRequest(page, 60000));
    QString window;
    ASSERT_TRUE(WaitUntil(
        [&] {
          window = desktop.Windows(QStringLiteral("^Clicks")).value(0);
          return !window.isEmpty();
        },
        30000));
    desktop.Run(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // Let the page draw before it is clicked.
    Settle(1000);
    desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                            window, QStringLiteral("300"), QStringLiteral("300")});
    // The program reads Control from the fixture's keyboard, the browser from the desktop's.
    f.keyboard.control = c.control;
    if (c.control) {
      desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("ctrl")});
    }
    desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    const QString clicked = f.Url("plain.localhost", "/clicked" + n);
    if (c.opens) {
      EXPECT_TRUE(f.WaitForRequest(clicked)) << ::testing::PrintToString(f.observer.events);
    } else {
      EXPECT_TRUE(WaitUntil([&] { return f.Count().intPopUpsEaten == 1; }))
          << ::testing::PrintToString(f.observer.events);
      Settle(1000);
      EXPECT_FALSE(f.server.WasAsked(clicked));
    }
    if (c.control)
      desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl")});
    f.keyboard.control = false;
  }
  Settle(500);
  EXPECT_EQ(f.Count().intPopUpsEaten, 1);
  EXPECT_EQ(f.Count().intPopUpsAllowed, 1);

  // A tab the user opens with Ctrl+T and types an address into is no pop-up, in any mode.
  f.program->State().options.PopUpMode = 1;
  const QString window = desktop.Windows(QStringLiteral("Firefox")).value(0);
  ASSERT_FALSE(window.isEmpty());
  desktop.Run(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  const int tabs = f.Windows();
  desktop.Keys({QStringLiteral("ctrl+t")});
  Settle(1000);
  const QString typed = f.Url("plain.localhost", "/typed");
  desktop.Run(QStringLiteral("xdotool"),
              {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed});
  desktop.Keys({QStringLiteral("Return")});
  EXPECT_TRUE(f.WaitForRequest(typed)) << f.server.Requests().join(' ').toStdString();
  EXPECT_EQ(f.Windows(), tabs + 1);
  EXPECT_EQ(f.Count().intPopUpsEaten, 1);
  EXPECT_EQ(f.Count().intPopUpsAllowed, 1);
}

}  // namespace
}  // namespace gobbleroo::test
