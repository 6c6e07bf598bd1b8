/*
 * Runs the whole program inside a test: a loopback server answers from a table of pages,
 * ProgramFixture builds the Program and its windows over a temporary data folder, and
 * RecordingObserver writes the browser windows' events down as text. Pages, lists and flags are
 * set first, then Start is called. The observer is attached between the making of the Program and
 * its StartUp, so events caused by starting up are recorded too. BrowserTest switches the same
 * fixture to Firefox.
 */
#include "E2eSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>

namespace gobbleroo::test {

// One window's events, written down under its handle.
class RecordingObserver::WindowRecorder : public WebBrowserEvents {
 public:
  WindowRecorder(RecordingObserver& owner, const WebBrowserPtr& window)
      : owner_(owner), window_(window) {}
  WebBrowserPtr Window() const { return window_.lock(); }

  void BeforeNavigate2(const FrameRef&, const std::string& URL, int, const std::string&,
                       const std::string&, const std::string&, bool&, LaterAnswer*) override {
    owner_.Log("BrowserNavigating", Window(), URL);
  }
  // Logs the address of the window that asks for a new one, and leaves both reference parameters
  // alone so that recording does not change the outcome.
  void NewWindow2(WebBrowserPtr&, bool&) override {
    const WebBrowserPtr window = Window();
    std::string location;
    // An error from LocationURL must not escape into the code that raises the event, so the entry
    // is logged with an empty address.
    try {
      if (window) location = window->LocationURL();
    } catch (...) {
      location.clear();
    }
    owner_.Log("NewWindow", window, location);
  }
  void TitleChange(const std::string& Text) override {
    const WebBrowserPtr window = Window();
    owner_.Log("TitleChange", window, Text);
    // What the screening of this title change is about to look at.
    if (window) owner_.Log("LocationOnTitle", window, window->LocationURL());
  }
  void NavigateComplete2(const FrameRef& pDisp, const std::string& URL) override {
    if (pDisp.topLevel) owner_.Log("NavigateComplete", Window(), URL);
  }

 private:
  RecordingObserver& owner_;
  // Weak, so that recording does not keep a closed window alive. Window() returns null once it is
  // gone.
  std::weak_ptr<WebBrowser> window_;
};

// Windows that were there before the subscription are picked up by the direct call to
// WindowRegistered. Clearing the events afterwards drops their BrowserCreated entries, so the log
// begins with what happens next.
void RecordingObserver::Watch(WindowList& list) {
  Stop();
  list_ = &list;
  list_->Subscribe(this);
  WindowRegistered(0);
  events.clear();
}

void RecordingObserver::Stop() {
  if (list_ != nullptr) list_->Unsubscribe(this);
  list_ = nullptr;
  for (const auto& recorder : recorders_) {
    if (const WebBrowserPtr window = recorder->Window()) window->Unadvise(recorder.get());
  }
  recorders_.clear();
}

// The cookie is not needed: the whole list is compared with the recorders, so a repeated call adds
// no second recorder for a window.
void RecordingObserver::WindowRegistered(long /*lCookie*/) {
  if (list_ == nullptr) return;
  for (const WebBrowserPtr& window : list_->Windows()) {
    const bool known = std::any_of(recorders_.begin(), recorders_.end(),
                                   [&](const auto& r) { return r->Window() == window; });
    if (known || !window) continue;
    auto recorder = std::make_shared<WindowRecorder>(*this, window);
    window->Advise(recorder);
    recorders_.push_back(std::move(recorder));
    Log("BrowserCreated", window, "");
  }
}

std::vector<std::string> RecordingObserver::Matching(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& e : events) {
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  }
  return out;
}

int RecordingObserver::TitleScreenings(std::size_t first) const {
  int counted = 0;
  for (std::size_t i = first; i < events.size(); ++i) {
    const std::string& e = events[i];
    if (e.rfind("LocationOnTitle ", 0) != 0) continue;
    // sizeof counts the closing zero, so 16 is the place just after the first space. In
    // "LocationOnTitle 7 about:blank" the search finds the space at 17, and 29 - 17 - 1 = 11
    // characters of address are more than 8, so the entry counts.
    const std::size_t url = e.find(' ', sizeof("LocationOnTitle"));
    counted += url != std::string::npos && e.size() - url - 1 > 8;
  }
  return counted;
}

// A page stored for host and path together wins over one stored for the path alone. Only when both
// are missing is dynamicPages asked, and without it the answer is a 404.
ProgramFixture::ProgramFixture()
    : server([this](const QString& host, const QString& path) {
        auto it = pages.find(host + path);
        if (it == pages.end()) it = pages.find(path);
        if (it == pages.end() && dynamicPages) return dynamicPages(host, path);
        if (it == pages.end()) return LoopbackServer::Response{404, "<title>missing</title>", {}};
        return it->second;
      }) {
  QDir().mkpath(QString::fromStdString(root / "lists"));
}

ProgramFixture::~ProgramFixture() {
  // The windows show the program's state: they go first.
  windows.reset();
  observer.Stop();
  program.reset();
  if (!oldHome_) return;
  // UseFirefox notes a missing HOME as an empty string, so empty means the variable is removed
  // again.
  if (oldHome_->empty()) {
    ::unsetenv("HOME");
  } else {
    ::setenv("HOME", oldHome_->c_str(), 1);
  }
}

void ProgramFixture::UseFirefox(const QString& hostProgram) {
  firefoxHost = hostProgram;
  // A second call must not save HOME again, or the temporary folder would be taken for the old
  // value.
  if (oldHome_) return;
  const char* home = std::getenv("HOME");
  oldHome_ = home != nullptr ? home : "";
  ::setenv("HOME", home_.Path().c_str(), 1);
}

int ProgramFixture::Paused() {
  if (FirefoxBrowser* firefox = program->Firefox()) return firefox->Held();
  return program->Browser().PausedRequests();
}

qint64 ProgramFixture::BrowserProcessId() {
  if (FirefoxBrowser* firefox = program->Firefox()) return firefox->ProcessId();
  return program->Protected().BrowserProcessId();
}

void ProgramFixture::Page(const QString& path, const QByteArray& body, const QString& host) {
  pages[host + path] = {200, body, {}};
}

void ProgramFixture::Redirect(const QString& path, const QString& to) {
  pages[path] = {302, {}, to.toUtf8()};
}

void ProgramFixture::WriteList(const char* file, const std::vector<QString>& entries) {
  std::string text;
  for (const QString& e : entries) text += e.toStdString() + "\r\n";
  WriteFile(root / (std::string("lists/") + file), text);
}

// A missing file and an empty one both give an empty string.
std::string ProgramFixture::ReadList(const char* file) const {
  const std::string path = root / (std::string("lists/") + file);
  return FileExists(path) ? ReadFile(path) : std::string();
}

void ProgramFixture::Start(const QString& devToolsUrl) {
  Program::Environment environment;
  environment.dataRoot = root.Path();
  environment.browserFlags = browserFlags ? *browserFlags : TestBrowserFlags();
  environment.devToolsUrl = devToolsUrl;
  if (!firefoxHost.isEmpty()) {
    // The setting and the certificate exceptions have to be in place before the Program is made
    // and started.
    settings.values[SettingKey::kProtectedBrowser.name] = "1";
    environment.browserFlags = firefoxFlags;
    environment.hostProgram = firefoxHost;
    TrustCertificateInFirefox();
  }
  MessageDialog& asking = askWith != nullptr ? *askWith : dialog;
  program = std::make_unique<Program>(environment, reporter, settings, keyboard, asking);
  observer.Watch(program->Windows());
  windows = std::make_unique<FixtureWindows>(*program, settings, asking, reporter, root.Path());
  program->StartUp(*windows);
}

void ProgramFixture::TrustCertificateInFirefox() {
  // The exceptions a user makes on the browser's certificate error page, as the browser keeps them:
  // "host:port:<origin attributes>", the hash's name, the fingerprint.
  std::string text = "# PSM Certificate Override Settings file\n";
  // An exception holds for one host and port, so each host gets its own line. For a.localhost on
  // port 8443 it begins "a.localhost:8443:", with the origin attributes left empty.
  for (const QString& host : secureHosts) {
    text += host.toStdString() + ":" + std::to_string(server.SecurePort()) +
            ":\tOID.2.16.840.1.101.3.4.2.1\t" + LoopbackServer::CertificateSha256().toStdString() +
            "\t\n";
  }
  const std::string profile = root / "firefox-profile";
  QDir().mkpath(QString::fromStdString(profile));
  WriteFile(profile + "/cert_override.txt", text);
}

// Takes things down in the destructor's order but keeps the data folder, settings, server and
// pages, so a test can see what outlasts a run. Start gets its default argument, so an earlier
// devToolsUrl is not carried over.
void ProgramFixture::Restart() {
  windows.reset();
  observer.Stop();
  program.reset();
  Start();
}

bool ProgramFixture::WaitForRequest(const QString& url, int timeoutMs) {
  return WaitUntil([&] { return server.WasAsked(url); }, timeoutMs);
}

void BrowserTest::SetUp() {
  if (!Firefox()) return;
  if (QStandardPaths::findExecutable(QStringLiteral("firefox-esr")).isEmpty()) {
    GTEST_SKIP() << "firefox-esr is not installed";
  }
  f.UseFirefox(QStringLiteral(GOBBLEROO_EXECUTABLE));
}

void PrintTo(BrowserKind kind, std::ostream* out) {
  *out << (kind == BrowserKind::kFirefox ? "Firefox" : "Chromium");
}

// Goes through PrintTo, whose plain words are valid in a test name.
std::string BrowserName(const ::testing::TestParamInfo<BrowserKind>& info) {
  return ::testing::PrintToString(info.param);
}

// tree grows while it is walked, so children of children are found too. pid itself is not checked
// for word, and processes that end during the search are passed over.
std::vector<pid_t> ProcessesUnder(pid_t pid, const QByteArray& word) {
  std::vector<pid_t> tree{pid};
  std::vector<pid_t> found;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool number = false;
      const pid_t child = name.toInt(&number);
      if (!number) continue;
      QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
      if (!stat.open(QIODevice::ReadOnly)) continue;
      // "pid (name) state ppid ...": the name may hold spaces and parentheses.
      const QByteArray line = stat.readAll();
      // For "42 (a) b) S 7 ..." the text after the last parenthesis splits into "S", "7" and so
      // on, so after[1] is the parent's id.
      const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
      if (after.size() < 2 || after[1].toInt() != tree[i]) continue;
      tree.push_back(child);
      QFile command(QStringLiteral("/proc/%1/cmdline").arg(child));
      // Arguments in cmdline are separated by zero bytes, so word has to lie within a single
      // argument.
      if (command.open(QIODevice::ReadOnly) && command.readAll().contains(word)) {
        found.push_back(child);
      }
    }
  }
  return found;
}

}  // namespace gobbleroo::test
