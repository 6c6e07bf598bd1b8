#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BrowserFlags.h"
#include "FixtureWindows.h"
#include "LoopbackServer.h"
#include "app/Program.h"
#include "core/ports/KeyboardState.h"
#include "core/ports/MessageDialog.h"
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

// Writes down the events the control raises: "<event> <window handle> <address>".
class RecordingObserver : public IEEventsHost {
 public:
  void BrowserNavigating(WebBrowserPtr& Browser, const FrameRef&, const std::string& URL, int,
                         const std::string&, const std::string&, const std::string&,
                         bool&) override {
    Log("BrowserNavigating", Browser, URL);
  }
  void NewWindow(WebBrowserPtr& Browser, WebBrowserPtr&, bool&, std::string& URL) override {
    Log("NewWindow", Browser, URL);
  }
  void TitleChange(WebBrowserPtr& Browser, const std::string& Text) override {
    Log("TitleChange", Browser, Text);
    // What the screening of this title change is about to look at.
    if (Browser) Log("LocationOnTitle", Browser, Browser->LocationURL());
  }
  void NavigateComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                        const std::string& URL) override {
    if (pDisp.topLevel) Log("NavigateComplete", Browser, URL);
  }
  void BrowserCreated(const WebBrowserPtr& Browser) override { Log("BrowserCreated", Browser, ""); }

  void Log(const std::string& event, const WebBrowserPtr& browser, const std::string& detail) {
    events.push_back(event + " " + (browser ? std::to_string(browser->HWND()) : "-") + " " +
                     detail);
  }
  // The events whose text starts with prefix.
  std::vector<std::string> Matching(const std::string& prefix) const;
  std::vector<std::string> events;
};

// One program in this process, with its own data root, watching its own headless browser, and a
// loopback web server whose pages the test writes.
class ProgramFixture {
 public:
  ProgramFixture();
  ~ProgramFixture();

  // Serves body for path on every host (or only on host, when given).
  void Page(const QString& path, const QByteArray& body, const QString& host = {});
  void Redirect(const QString& path, const QString& to);
  void WriteList(const char* file, const std::vector<QString>& entries);
  std::string ReadList(const char* file) const;
  void SetOption(const char* key, int value) { settings.values[key] = std::to_string(value); }

  // Builds the program and starts it as the executable does, with the main window (options and
  // lists as written so far); devToolsUrl: watch that browser instead of starting one.
  void Start(const QString& devToolsUrl = {});
  void Open(const QString& url) { program->OpenBrowser(url); }
  QString Url(const QString& host, const QString& path = QStringLiteral("/")) const {
    return server.Url(host, path);
  }
  std::string Key(const QString& host) const { return server.Key(host).toStdString(); }
  int Windows() { return static_cast<int>(program->Browser().Windows().size()); }
  Counters& Count() { return program->State().counters; }
  // Waits until the server was asked for url.
  bool WaitForRequest(const QString& url, int timeoutMs = 20000);

  TempDir root;
  MemorySettingsStore settings;
  RecordingReporter reporter;
  ScriptedKeyboard keyboard;
  ScriptedDialog dialog;
  // When set, questions go to this dialog instead of the scripted one.
  MessageDialog* askWith = nullptr;
  RecordingObserver observer;
  std::map<QString, LoopbackServer::Response> pages;
  // Pages not in the table, made on request.
  LoopbackServer::Pages dynamicPages;
  LoopbackServer server;
  std::unique_ptr<Program> program;
  std::unique_ptr<FixtureWindows> windows;
};

}  // namespace gobbleroo::test
