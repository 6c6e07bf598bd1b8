#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "browser/WindowList.h"
#include "core/ports/KeyboardState.h"
#include "core/ports/MessageDialog.h"
#include "support/BrowserFlags.h"
#include "support/FixtureWindows.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {

class ScriptedKeyboard : public KeyboardState {
 public:
  bool ControlKeyDown() override { return control; }
  bool control = false;
};

// Answers questions from a script; with the script used up, the first button.
class ScriptedDialog : public MessageDialog {
 public:
  bool CanAsk() override { return true; }
  int Ask(Display, const std::string& message, const std::string&) override {
    asked.push_back(message);
    if (whileOpen) std::exchange(whileOpen, nullptr)();
    if (answers.empty()) return 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<int> answers;
  std::vector<std::string> asked;
  // Runs while the next question is open, as the user takes their time.
  std::function<void()> whileOpen;
};

// Writes down the events of every window of the protected browser, as the program's own
// connections receive them: "<event> <window handle> <address>". It subscribes to each window when
// the window list announces it, before the program's connections do, so it sees every event
// before the screening decides on it.
class RecordingObserver : private WindowListEvents {
 public:
  ~RecordingObserver() override { Stop(); }
  // Listens to the windows of list from now on, until Stop.
  void Watch(WindowList& list);
  void Stop();

  void Log(const std::string& event, const WebBrowserPtr& browser, const std::string& detail) {
    events.push_back(event + " " + (browser ? std::to_string(browser->HWND()) : "-") + " " +
                     detail);
  }
  // The events whose text starts with prefix.
  std::vector<std::string> Matching(const std::string& prefix) const;
  // How many screenings of a window's location on a title change, each counted in "URLs
  // Accessed", were written down from event first on (an empty address or about:blank is not).
  int TitleScreenings(std::size_t first = 0) const;
  std::vector<std::string> events;

 private:
  class WindowRecorder;
  void WindowRegistered(long lCookie) override;
  void WindowRevoked(long /*lCookie*/) override {}

  WindowList* list_ = nullptr;
  std::vector<std::shared_ptr<WindowRecorder>> recorders_;
};

// The browsers the program protects.
enum class BrowserKind { kChromium, kFirefox };

// One program in this process, with its own data root, watching its own headless browser, and a
// loopback web server whose pages the test writes.
class ProgramFixture {
 public:
  ProgramFixture();
  ~ProgramFixture();

  // The program protects a headless Firefox from the next Start, whose extension starts
  // hostProgram as its host. The browser looks for the host's manifest under $HOME only: HOME is
  // a folder of the fixture's until it ends.
  void UseFirefox(const QString& hostProgram);
  BrowserKind Kind() const {
    return firefoxHost.isEmpty() ? BrowserKind::kChromium : BrowserKind::kFirefox;
  }

  // Serves body for path on every host (or only on host, when given).
  void Page(const QString& path, const QByteArray& body, const QString& host = {});
  void Redirect(const QString& path, const QString& to);
  void WriteList(const char* file, const std::vector<QString>& entries);
  std::string ReadList(const char* file) const;
  void SetOption(const char* key, int value) { settings.values[key] = std::to_string(value); }

  // Builds the program and starts it as the executable does, with the main window (options and
  // lists as written so far); devToolsUrl: watch that browser instead of starting one.
  void Start(const QString& devToolsUrl = {});
  // Ends the program and its browser and starts them again on the same data root.
  void Restart();
  void Open(const QString& url) { program->OpenBrowser(url); }
  QString Url(const QString& host, const QString& path = QStringLiteral("/")) const {
    return server.Url(host, path);
  }
  std::string Key(const QString& host) const { return server.Key(host).toStdString(); }
  int Windows() { return static_cast<int>(program->Windows().Windows().size()); }
  // Requests and documents the browser holds until the program answers them.
  int Paused();
  // The protected browser's process, 0 when none runs.
  qint64 BrowserProcessId();
  Counters& Count() { return program->State().counters; }
  // Waits until the server was asked for url.
  bool WaitForRequest(const QString& url, int timeoutMs = 20000);

  TempDir root;
  MemorySettingsStore settings;
  RecordingReporter reporter;
  ScriptedKeyboard keyboard;
  ScriptedDialog dialog;
  // When set, the browser is started with these flags instead of the headless test flags.
  std::optional<QStringList> browserFlags;
  // When set, questions go to this dialog instead of the scripted one.
  MessageDialog* askWith = nullptr;
  // When set, the program protects a headless Firefox, whose extension starts this executable as
  // its host.
  QString firefoxHost;
  // The protected Firefox's own words; without --headless it draws on $DISPLAY.
  QStringList firefoxFlags{QStringLiteral("--headless")};
  // The names the test's Firefox trusts the loopback server's https certificate for: Firefox
  // keeps an exception per name and port, in the profile, written before each Start.
  QStringList secureHosts{QStringLiteral("site.localhost"), QStringLiteral("ads.localhost"),
                          QStringLiteral("cdn.localhost")};
  RecordingObserver observer;
  std::map<QString, LoopbackServer::Response> pages;
  // Pages not in the table, made on request.
  LoopbackServer::Pages dynamicPages;
  LoopbackServer server;
  std::unique_ptr<Program> program;
  std::unique_ptr<FixtureWindows> windows;

 private:
  void TrustCertificateInFirefox();

  TempDir home_;
  std::optional<std::string> oldHome_;
};

// An end-to-end test run against each protected browser in turn (the parameter); Firefox's runs
// skip when it is not installed.
class BrowserTest : public ::testing::TestWithParam<BrowserKind> {
 protected:
  void SetUp() override;
  bool Firefox() const { return GetParam() == BrowserKind::kFirefox; }
  ProgramFixture f;
};

// "Chromium" or "Firefox", in gtest's messages.
void PrintTo(BrowserKind kind, std::ostream* out);

// The same, the last word of the tests' names.
std::string BrowserName(const ::testing::TestParamInfo<BrowserKind>& info);

// Runs the tests of suite against each browser.
#define GOBBLEROO_FOR_EACH_BROWSER(suite)                                               \
  INSTANTIATE_TEST_SUITE_P(, suite,                                                     \
                           ::testing::Values(::gobbleroo::test::BrowserKind::kChromium, \
                                             ::gobbleroo::test::BrowserKind::kFirefox), \
                           ::gobbleroo::test::BrowserName)

// The processes under pid (its children, theirs, ...) whose command line holds word.
std::vector<pid_t> ProcessesUnder(pid_t pid, const QByteArray& word);

}  // namespace gobbleroo::test
