#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include "RealDesktop.h"
#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// The real program and a headed browser (each protected one in turn) on a real X desktop, worked
// with the keyboard and the mouse the way a user does: typing into a page when a question comes up.
class TypingDesktopTest : public ::testing::TestWithParam<const char*> {
 protected:
  TypingDesktopTest()
      : server([this](const QString& host, const QString& path) { return Serve(host, path); }) {
    ::chmod(runtime.Path().c_str(), 0700);
    QDir().mkpath(QString::fromStdString(home / "lists"));
    WriteFile(home / "lists/notifyurls.lst",
              Key("notify.localhost") + "\r\n" + Key("notify2.localhost") + "\r\n");
    WriteFile(config / "Gobbleroo2004.ini",
              std::string("[Settings]\nAdMode=1\nShowTips=0\nProtectedBrowser=") +
                  (Firefox() ? "1" : "0") + "\n");
  }
  void SetUp() override {
    if (Firefox() && QStandardPaths::findExecutable(QStringLiteral("firefox-esr")).isEmpty()) {
      GTEST_SKIP() << "firefox-esr is not installed";
    }
  }
  static bool Firefox() { return std::string(GetParam()) == "firefox"; }
  // The end of a screenshot's name: Chromium's pictures are the README's.
  static QString Shot() {
    return Firefox() ? QStringLiteral("-firefox.png") : QStringLiteral(".png");
  }
  ~TypingDesktopTest() override {
    RealDesktop::End(program, 15000);
    RealDesktop::End(opener, 15000);
  }

  std::string Key(const char* host) const { return server.Key(QLatin1String(host)).toStdString(); }
  std::string List(const char* file) const {
    return ReadFile(home / (std::string("lists/") + file));
  }

  LoopbackServer::Response Serve(const QString& host, const QString& path) {
    if (path.startsWith(QLatin1String("/typed"))) {
      // The box only grows, and the browser may send its reports out of order: the longest is
      // what the box holds.
      const QString value =
          QUrlQuery(QUrl(path).query()).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
      if (value.size() > typed.size()) typed = value;
      return {200, "", {}, "text/plain"};
    }
    if (host.startsWith(QLatin1String("notify"))) return {200, "<p>framed</p>", {}};
    if (host.startsWith(QLatin1String("home")) && path != QLatin1String("/")) {
      return {200, "<title>Opened</title>", {}};
    }
    // Three places to click: a button that opens a pop-up, a link into a new window, and a second
    // button, at fixed places in the page.
    if (host.startsWith(QLatin1String("home"))) {
      return {200,
              "<title>Clicks</title><body style='margin:0'><style>.p{position:absolute;"
              "width:400px;height:250px;display:block}</style>"
              "<button class=p style='left:0;top:0' onclick=\"window.open('/by-button')\">b"
              "</button><a class=p style='left:500px;top:0' href='/by-link' target=_blank>l</a>"
              "<button class=p style='left:0;top:300px' onclick=\"window.open('/unheld')\">u"
              "</button>",
              {}};
    }
    // After the sixth character the page frames two hosts of the notify list: two questions,
    // the second waiting behind the first, come up while the user goes on typing.
    return {200,
            "<title>Typing</title><input id=t autofocus "
            "style='width:900px;height:400px;font-size:20px'>"
            "<script>const t=document.getElementById('t');let framed=false;"
            "t.addEventListener('input',()=>{fetch('/typed?v='+encodeURIComponent(t.value));"
            "if(!framed&&t.value.length>=6){framed=true;for(const h of ['" +
                server.Url("notify.localhost").toUtf8() + "','" +
                server.Url("notify2.localhost").toUtf8() +
                "']){const f=document.createElement('iframe');f.src=h;"
                "document.body.appendChild(f);}}});</script>",
            {}};
  }

  void Start(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment env =
        desktop.ProgramEnvironment(home.Path(), config.Path(), runtime.Path());
    if (Firefox()) {
      // Firefox looks for its message host's manifest under $HOME only: the test's own.
      env.insert("HOME", QString::fromStdString(firefoxHome.Path()));
      env.insert("GOBBLEROO_FIREFOX", "firefox-esr");
      env.insert("GOBBLEROO_BROWSER_FLAGS", "--width 1000 --height 700");
    } else {
      env.insert("GOBBLEROO_CHROMIUM", "chromium");
      QStringList flags = TestBrowserFlags();
      flags.removeIf(
          [](const QString& flag) { return flag.startsWith(QLatin1String("--headless")); });
      flags << QStringLiteral("--window-position=0,0") << QStringLiteral("--window-size=1000,700");
      env.insert("GOBBLEROO_BROWSER_FLAGS", AsFlagsVariable(flags));
    }
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(GOBBLEROO_EXECUTABLE), arguments);
    ASSERT_TRUE(process.waitForStarted(10000));
  }
  // Starts the resident program, then has a second start open host's page in its browser, as the
  // desktop entry would.
  void OpenInProtectedBrowser(const char* host) {
    Start(program, {});
    ASSERT_TRUE(WaitUntil([&] {
      return !QDir(QString::fromStdString(runtime.Path()))
                  .entryList({QStringLiteral("gobbleroo-*")}, QDir::System)
                  .isEmpty();
    }));
    const QString page = server.Url(QLatin1String(host));
    Start(opener, {QStringLiteral("--browser"), page});
    ASSERT_TRUE(WaitUntil([&] { return server.WasAsked(page); }, 60000));
  }
  QString Activate(const QString& title) { return desktop.Activate(title); }
  // Clicks at x, y in window, with Control held down around the click when control is set.
  void Click(const QString& window, int x, int y, bool control) {
    const QString xdotool = QStringLiteral("xdotool");
    desktop.Run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                          QString::number(x), QString::number(y)});
    if (control) desktop.Run(xdotool, {QStringLiteral("keydown"), QStringLiteral("ctrl")});
    desktop.Run(xdotool, {QStringLiteral("click"), QStringLiteral("1")});
    // As a user lets go: not before the window has opened.
    Settle(700);
    if (control) desktop.Run(xdotool, {QStringLiteral("keyup"), QStringLiteral("ctrl")});
  }
  void Type(const QString& text) {
    desktop.Run(QStringLiteral("xdotool"),
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("90"), text},
                60000);
  }
  // The question windows on screen.
  QStringList Questions() const { return desktop.Windows(QStringLiteral("Message$")); }

  RealDesktop desktop;
  TempDir home;
  TempDir config;
  TempDir runtime;
  TempDir firefoxHome;
  LoopbackServer server;
  QProcess program;
  QProcess opener;
  // The text box's value as last reported to Serve.
  QString typed;
};

TEST_P(TypingDesktopTest, AQuestionThatComesUpWhileTheUserTypesTakesNoKey) {
  if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
  ASSERT_NO_FATAL_FAILURE(OpenInProtectedBrowser("site.localhost"));
  QString browser;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const QStringList windows = desktop.Windows(QStringLiteral("^Typing"));
        browser = windows.value(0);
        return !browser.isEmpty();
      },
      30000));
  desktop.Run(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), browser});
  // Into the text box, as a user clicks before typing.
  desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                          browser, QStringLiteral("300"), QStringLiteral("300"),
                                          QStringLiteral("click"), QStringLiteral("1")});
  ASSERT_EQ(desktop.Focused(), browser);

  const QString first = QStringLiteral("hello w");
  const QString rest = QStringLiteral("orld, typed on with spaces  and more words");
  Type(first);
  ASSERT_TRUE(WaitUntil([&] { return !Questions().isEmpty(); }, 20000)) << "no question came";
  Type(rest);
  EXPECT_TRUE(WaitUntil([&] { return typed == first + rest; }, 10000))
      << "the text box holds: " << typed.toStdString();

  // Nothing was decided for the user, and the question still waits for an answer.
  const QStringList questions = Questions();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(List("notifyurls.lst"),
            Key("notify.localhost") + "\r\n" + Key("notify2.localhost") + "\r\n");
  EXPECT_EQ(List("allowedurls.lst"), "");
  EXPECT_EQ(List("blockedurls.lst"), "");
  EXPECT_EQ(server.CountFrom("notify.localhost") + server.CountFrom("notify2.localhost"), 0);
  EXPECT_EQ(desktop.Focused(), browser) << "the question took the keyboard";
  EXPECT_TRUE(desktop.States(questions[0]).contains("_NET_WM_STATE_ABOVE"))
      << desktop.States(questions[0]).toStdString();

  const QString shots = qEnvironmentVariable("GOBBLEROO_SCREENSHOTS");
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    desktop.Run(QStringLiteral("import"),
                {QStringLiteral("-window"), QStringLiteral("root"),
                 shots + QStringLiteral("/desktop-question-while-typing") + Shot()});
  }

  // The user brings the question forward (the window manager's activation, as its switcher
  // does): now the keyboard answers. Tab reaches "Allow Display", then "Ok", which lets the
  // address through once; the second question comes in its place, again above the browser, and
  // again with no button focused.
  desktop.Run(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), questions[0]});
  ASSERT_TRUE(WaitUntil([&] { return desktop.Active() == questions[0]; }, 5000));
  desktop.Keys({"Escape", "Return", "Tab", "Tab"});
  Settle(300);
  if (!shots.isEmpty()) {
    desktop.Run(QStringLiteral("import"),
                {QStringLiteral("-window"), QStringLiteral("root"),
                 shots + QStringLiteral("/desktop-question-tabbed") + Shot()});
  }
  desktop.Keys({"space"});
  Settle(500);
  const QStringList second = Questions();
  ASSERT_EQ(second.size(), 1);
  EXPECT_TRUE(desktop.States(second[0]).contains("_NET_WM_STATE_ABOVE"))
      << desktop.States(second[0]).toStdString();
  EXPECT_EQ(server.CountFrom("notify2.localhost"), 0);
  desktop.Keys({"Tab", "Tab", "Return"});
  EXPECT_TRUE(WaitUntil([&] { return Questions().isEmpty(); }, 5000));
  EXPECT_TRUE(WaitUntil(
      [&] {
        return server.CountFrom("notify.localhost") == 1 &&
               server.CountFrom("notify2.localhost") == 1;
      },
      10000));
  EXPECT_EQ(List("allowedurls.lst"), "");
  EXPECT_EQ(List("blockedurls.lst"), "");
}

// The user closing the browser's last window: Chromium stays without a window, Firefox ends (as it
// does when its last window closes); neither is said or brought back by itself, and the next
// address opens in the protected browser again.
TEST_P(TypingDesktopTest, TheLastWindowClosedIsLeftClosedUntilTheNextAddress) {
  if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
  ASSERT_NO_FATAL_FAILURE(OpenInProtectedBrowser("home.localhost"));
  const auto browsers = [&] {
    return ProcessesUnder(static_cast<pid_t>(program.processId()),
                          Firefox() ? "firefox-esr" : "chromium");
  };
  const QString windows = QStringLiteral("Mozilla Firefox$|Chromium$");
  ASSERT_FALSE(Activate(QStringLiteral("Clicks")).isEmpty());
  // As the window manager's close button does.
  desktop.Keys({"alt+F4"});
  ASSERT_TRUE(WaitUntil([&] { return desktop.Windows(windows).isEmpty(); }, 30000));
  if (Firefox()) {
    ASSERT_TRUE(WaitUntil([&] { return browsers().empty(); }, 30000));
  }
  Settle(3000);
  EXPECT_TRUE(desktop.Windows(windows).isEmpty());
  if (Firefox()) {
    EXPECT_TRUE(browsers().empty());
  }
  EXPECT_TRUE(desktop.Windows(QStringLiteral("An Error Has Occured")).isEmpty());

  QProcess again;
  const QString page = server.Url("home.localhost", QStringLiteral("/again"));
  ASSERT_NO_FATAL_FAILURE(Start(again, {QStringLiteral("--browser"), page}));
  EXPECT_TRUE(WaitUntil([&] { return server.WasAsked(page); }, 60000));
  EXPECT_FALSE(Activate(QStringLiteral("Opened")).isEmpty());
  RealDesktop::End(again, 15000);
}

// The user's own Control-click lets its pop-up through whatever the pop-up mode: a button's
// window.open and a link into a new window; the same button-opened pop-up without Control is eaten.
TEST_P(TypingDesktopTest, AControlClickOfTheUsersLetsItsPopUpThrough) {
  if (!desktop.Start()) GTEST_SKIP() << desktop.Missing().toStdString();
  ASSERT_NO_FATAL_FAILURE(OpenInProtectedBrowser("home.localhost"));
  // The page begins about 87 pixels below the window's top, under the tabs and the address bar.
  constexpr int kTop = 87;
  struct Case {
    const char* path;
    int x;
    int y;
    bool control;
  };
  for (const Case c :
       {Case{"/unheld", 200, kTop + 425, false}, Case{"/by-button", 200, kTop + 125, true},
        Case{"/by-link", 700, kTop + 125, true}}) {
    SCOPED_TRACE(c.path);
    const QString browser = Activate(QStringLiteral("Clicks"));
    ASSERT_FALSE(browser.isEmpty());
    Click(browser, c.x, c.y, c.control);
    const QString url = server.Url("home.localhost", QString::fromLatin1(c.path));
    if (c.control) {
      EXPECT_TRUE(WaitUntil([&] { return server.WasAsked(url); }, 10000))
          << server.Requests().join(' ').toStdString();
    } else {
      Settle(1500);
      EXPECT_FALSE(server.WasAsked(url));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Browsers, TypingDesktopTest, ::testing::Values("chromium", "firefox"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace gobbleroo::test
