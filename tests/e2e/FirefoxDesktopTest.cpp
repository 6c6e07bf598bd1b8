// The protected Firefox headed on a desktop of the test's own, clicked as a user clicks.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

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

// The protected Firefox drawn on a desktop of the test's own. The members end in reverse: the
// program and its browser before the display they draw on.
class FirefoxDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("firefox-esr")).isEmpty()) {
      GTEST_SKIP() << "firefox-esr is not installed";
    }
    if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
    display_.emplace("DISPLAY", desktop.Display().toStdString());
    f.UseFirefox(QStringLiteral(GOBBLEROO_EXECUTABLE));
    f.firefoxFlags.clear();
  }

  RealDesktop desktop;
  std::optional<ScopedVariable> display_;
  ProgramFixture f;
};

// A link that opens a new tab, the user's click on it a pop-up decided by the pop-up mode as any
// other: eaten in "Block All Except Allowed URLs", its page never asked for; let through and
// counted in "Don't Block Any Pop-Ups". With Control held by the user, it opens in any mode and
// counts as neither.
TEST_F(FirefoxDesktopTest, AUsersClickOnALinkToANewTabIsDecidedByTheMode) {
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
    const QString window = desktop.Activate(QStringLiteral("Clicks"));
    ASSERT_FALSE(window.isEmpty());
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

// Holds a key down on the desktop for its life, so a failed check cannot leave it pressed.
class HeldKey {
 public:
  HeldKey(const RealDesktop& desktop, QString key) : desktop_(desktop), key_(std::move(key)) {
    if (!key_.isEmpty()) desktop_.Run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), key_});
  }
  ~HeldKey() {
    if (!key_.isEmpty()) desktop_.Run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), key_});
  }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

 private:
  const RealDesktop& desktop_;
  QString key_;
};

// Firefox heeds modifiers only on the user's own clicks: a Shift-click on a link (a new window), a
// middle click (a new tab) and a Shift-click on a link to a blob: page its opener made (which asks
// the network for nothing to show itself) each open a window the mode decides: eaten in "Block All
// Except Allowed URLs", nothing of its page asked for; let through in "Don't Block Any Pop-Ups".
TEST_F(FirefoxDesktopTest, WindowsOpenedByAUsersModifierClicksAreDecidedByTheMode) {
  struct Case {
    const char* name;
    const char* key;  // held during the click, "" for none
    int button;
    bool blob;
    int mode;
    bool opens;
  };
  const Case cases[] = {
      {"shift-click", "shift", 1, false, 1, false},
      {"shift-click", "shift", 1, false, 3, true},
      {"middle click", "", 2, false, 1, false},
      {"middle click", "", 2, false, 3, true},
      {"shift-click to blob", "shift", 1, true, 1, false},
      {"shift-click to blob", "shift", 1, true, 3, true},
  };
  // The whole page is the link, wherever the window is drawn.
  const QByteArray link = "style='position:fixed;inset:0;display:block'>x</a>";
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const QByteArray n = QByteArray::number(i);
    if (cases[i].blob) {
      f.Page("/clicks" + n, "<title>Clicks " + n + "</title><body><a id=l " + link +
                                "<script>l.href = URL.createObjectURL(new Blob(['<title>Opened"
                                "</title><img src=\"' + location.origin + '/clicked" +
                                n + ".png\">'], {type: 'text/html'}));</script>");
    } else {
      f.Page("/clicks" + n, "<title>Clicks " + n + "</title><a href='/clicked" + n + "' " + link);
    }
    f.Page("/clicked" + n, "<title>Opened</title>");
  }
  f.Start();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(c.mode));
    const QString n = QString::number(i);
    f.program->State().options.PopUpMode = static_cast<std::int16_t>(c.mode);
    const auto eaten = f.Count().intPopUpsEaten;
    const auto allowed = f.Count().intPopUpsAllowed;
    const QString page = f.Url("plain.localhost", "/clicks" + n);
    f.Open(page);
    ASSERT_TRUE(f.WaitForRequest(page, 60000));
    const QString window = desktop.Activate(QStringLiteral("Clicks ") + n);
    ASSERT_FALSE(window.isEmpty());
    // Let the page draw before it is clicked.
    Settle(1000);
    desktop.PointAt(window, 300, 300);
    {
      const HeldKey held(desktop, QString::fromLatin1(c.key));
      desktop.Click(c.button);
    }
    const QString asked = f.Url("plain.localhost", "/clicked" + n + (c.blob ? ".png" : ""));
    EXPECT_TRUE(WaitUntil([&] {
      return f.Count().intPopUpsEaten + f.Count().intPopUpsAllowed == eaten + allowed + 1;
    })) << ::testing::PrintToString(f.observer.events);
    EXPECT_EQ(f.Count().intPopUpsEaten - eaten, c.opens ? 0 : 1);
    if (c.opens) {
      EXPECT_TRUE(f.WaitForRequest(asked)) << f.server.Requests().join(' ').toStdString();
    } else {
      Settle(1000);
      EXPECT_FALSE(f.server.WasAsked(asked)) << asked.toStdString();
    }
  }
  Settle(500);
  EXPECT_EQ(f.Count().intPopUpsEaten, 3);
  EXPECT_EQ(f.Count().intPopUpsAllowed, 3);
}

}  // namespace
}  // namespace gobbleroo::test
