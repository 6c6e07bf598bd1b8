/*
 * Runs the built executable in processes of its own against a loopback web server, and judges it
 * by exit codes, standard error, files in its data root and the requests the server saw. The
 * fixture gives each test fresh data, settings and runtime folders, and Environment() points a
 * process at them; sharing them is what lets a second start reach the one already running. In the
 * hand-over tests, resident is started first and its socket awaited, then second is run with an
 * address and must end by itself. Served pages frame a host on the block list, so no request from
 * that host, once the page has loaded, means it was held back.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// The real executable, as a user or a desktop entry runs it.
class ProgramProcessTest : public ::testing::Test {
 protected:
  // The handler uses server while that member is still being built, which works because it runs
  // only when a request comes in, and the first comes after a test has started a program.
  ProgramProcessTest()
      : server([this](const QString&, const QString& path) {
          // Each path gets this same page, titled with the path. A request for /frame therefore
          // shows that a browser has parsed the page, and so has met the banner frame beside it.
          return LoopbackServer::Response{200,
                                          "<title>" + path.toUtf8() +
                                              "</title><iframe src=\"/frame\"></iframe><iframe "
                                              "src=\"" +
                                              server.Url("ads.localhost", "/banner").toUtf8() +
                                              "\"></iframe>",
                                          {}};
        }) {
    ::chmod(runtime.Path().c_str(), 0700);
    QDir().mkpath(QString::fromStdString(home / "lists"));
    // Written before any program starts, so the block list is in place from the first start on.
    WriteFile(home / "lists/blockedurls.lst", server.Url("ads.localhost").toStdString() + "\r\n");
  }
  // Ends what a test left running, also when a failed ASSERT made it return early. This body runs
  // before the members are destroyed, so the folders and the server are still there while the
  // programs shut down.
  ~ProgramProcessTest() override {
    for (QProcess* p : {&resident, &second}) {
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(10000)) p->kill();
        // After a kill this collects the ended process; when it has ended already, the call
        // returns at once.
        p->waitForFinished(5000);
      }
    }
  }

  // Builds on the test's own environment, so PATH still finds chromium by name, and replaces what
  // ties the program to a user's real data, settings, runtime folder and screen. Tests change the
  // returned copy further where they need to.
  QProcessEnvironment Environment(const QString& chromium = QStringLiteral("chromium")) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GOBBLEROO_HOME", QString::fromStdString(home.Path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("GOBBLEROO_CHROMIUM", chromium);
    env.insert("GOBBLEROO_BROWSER_FLAGS", AsFlagsVariable(TestBrowserFlags()));
    // Removed rather than set, so that a value in the shell that runs the tests does not reach the
    // program.
    env.remove("GOBBLEROO_CDP_URL");
    return env;
  }
  // Needs to return void for the ASSERT inside. A failed start marks the test as failed but
  // returns only from here, so the caller goes on to its next check.
  void Run(QProcess& process, const QStringList& arguments, const QProcessEnvironment& env) {
    process.setProcessEnvironment(env);
    // Told apart by address: resident keeps its pipes, because tests read its standard error after
    // it has ended.
    if (&process == &second) {
      // A program it starts inherits these; the test must not wait on them.
      process.setStandardOutputFile(QProcess::nullDevice());
      process.setStandardErrorFile(QProcess::nullDevice());
    }
    process.start(QStringLiteral(GOBBLEROO_EXECUTABLE), arguments);
    ASSERT_TRUE(process.waitForStarted(10000));
  }
  // The running program's hand-over socket exists.
  bool ResidentListens() const {
    // QDir lists sockets only under the System filter, as they are neither plain files nor
    // folders. The runtime folder belongs to this test alone, so a match cannot come from a
    // Gobbleroo the user is running.
    return !QDir(QString::fromStdString(runtime.Path()))
                .entryList({QStringLiteral("gobbleroo-*")}, QDir::System)
                .isEmpty();
  }

  // Members are destroyed in reverse order, so the folders and the server, declared first, outlive
  // both processes.
  TempDir home;
  TempDir config;
  TempDir runtime;
  LoopbackServer server;
  QProcess resident;
  QProcess second;
};

TEST_F(ProgramProcessTest, ABrowserRequestIsHandedToTheRunningProgram) {
  // The browser ends with a status of its own when the program ends, as one killed then would.
  const std::string browser = home / "chromium-ending-badly";
  // Passes its arguments on to the real chromium and ends with 3 however that one ended, so the
  // resident sees a failing status even on an orderly shutdown.
  WriteFile(browser, "#!/bin/sh\nchromium \"$@\"\nexit 3\n");
  ::chmod(browser.c_str(), 0700);
  // Only the resident is given the wrapper script. The second start below names plain chromium,
  // which does not matter as long as it just hands its address over.
  Run(resident, {}, Environment(QString::fromStdString(browser)));
  ASSERT_TRUE(WaitUntil([&] { return ResidentListens(); }));

  Run(second, {"--browser", server.Url("site.localhost", "/handed")}, Environment());
  ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }));
  // Checked along with the code, since an exit code means nothing after a crash.
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);

  // The running program started its browser, watched, and opened the address.
  EXPECT_TRUE(WaitUntil([&] { return server.WasAsked(server.Url("site.localhost", "/handed")); }));
  EXPECT_TRUE(WaitUntil([&] { return server.WasAsked(server.Url("site.localhost", "/frame")); }));
  EXPECT_EQ(resident.state(), QProcess::Running);
  // That a request does not come cannot be waited for, so the banner gets a short time in which it
  // would have shown up.
  Settle(300);
  EXPECT_EQ(server.CountFrom("ads.localhost"), 0);

  resident.terminate();
  ASSERT_TRUE(WaitUntil([&] { return resident.state() == QProcess::NotRunning; }));
  // Read after the process has ended, so messages from its shutdown are included.
  const std::string errors = resident.readAllStandardError().toStdString();
  EXPECT_EQ(resident.exitCode(), 0) << errors;
  // Nothing says the browser it watched could not be watched.
  EXPECT_EQ(errors.find("before it could be watched"), std::string::npos) << errors;
}

TEST_F(ProgramProcessTest, ABrowserThatCannotRunIsSaidOnceAndTheProgramKeepsRunning) {
  struct Case {
    QString browser;
    const char* message;
  };
  // Two different failures: the first path does not exist, so nothing can be started, while
  // /bin/false starts and ends at once with a failing status.
  const Case cases[] = {
      {QString::fromStdString(home / "no-such-chromium"), "cannot start the browser"},
      {QStringLiteral("/bin/false"), "the browser ended before it could be watched"},
  };
  // Both rounds reuse the same two QProcess objects, which can be started again once they have
  // finished; each round therefore waits for both to end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Run(resident, {}, Environment(c.browser));
    ASSERT_TRUE(WaitUntil([&] { return ResidentListens(); }));
    Run(second, {"--browser", server.Url("site.localhost", "/first")}, Environment());
    ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }));
    // A second address makes "once" mean something: with a single request, a message per address
    // and a message per run would look the same.
    Run(second, {"--browser", server.Url("site.localhost", "/second")}, Environment());
    ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    // Leaves time for late messages, and for the program to fall over if a failed browser could
    // bring it down.
    Settle(1500);
    ASSERT_EQ(resident.state(), QProcess::Running);
    resident.terminate();
    ASSERT_TRUE(WaitUntil([&] { return resident.state() == QProcess::NotRunning; }));
    EXPECT_EQ(resident.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(resident.readAllStandardError());
    // A missing browser is said once; one that ends is said each time it is tried.
    const auto said = errors.count(QString::fromLatin1(c.message));
    EXPECT_TRUE(c.browser == "/bin/false" ? said >= 1 : said == 1) << errors.toStdString();
    // The server lives through both rounds, so this also shows that no other browser opened the
    // pages instead.
    EXPECT_TRUE(server.Requests().isEmpty());
  }
}

TEST_F(ProgramProcessTest, AFirstStartTakesTheVendorsKeywordListsAndWatchesTheBrowser) {
  QProcess vendor;
  // Port 0 lets the system pick a free port, so the address is known only from the line the script
  // prints, which is awaited below before it is read.
  vendor.start(QStringLiteral("python3"),
               {QStringLiteral(GOBBLEROO_VENDOR_SITE), "--port", "0", "--quiet"});
  ASSERT_TRUE(vendor.waitForStarted(10000));
  ASSERT_TRUE(WaitUntil([&] { return vendor.canReadLine(); }));
  // "Serving http://127.0.0.1:PORT"
  const QString base = QString::fromUtf8(vendor.readLine()).trimmed().section(' ', 1);
  // Stops here if the script printed something else, such as an error, before that text is used as
  // the server address.
  ASSERT_TRUE(base.startsWith("http://127.0.0.1:")) << base.toStdString();

  QProcessEnvironment env = Environment();
  env.insert("GOBBLEROO_SERVER", base);
  Run(resident, {}, env);
  const std::string learn = home / "lists/learn.lst";
  const std::string naughty = home / "lists/naughty.lst";
  EXPECT_TRUE(WaitUntil(
      [&] {
        // Words of the vendor's lists that the lists the program ships do not hold.
        return ReadFile(learn).find("offer-") != std::string::npos &&
               ReadFile(naughty).find("naughty") != std::string::npos;
      },
      15000));
  EXPECT_EQ(ReadFile(learn).find("learnlist"), std::string::npos);

  // Uses the same env as the resident, so both starts agree on the vendor's address.
  Run(second, {"--browser", server.Url("site.localhost", "/started")}, env);
  ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }));
  EXPECT_TRUE(WaitUntil([&] { return server.WasAsked(server.Url("site.localhost", "/frame")); }));
  Settle(300);
  EXPECT_EQ(server.CountFrom("ads.localhost"), 0);

  resident.terminate();
  ASSERT_TRUE(WaitUntil([&] { return resident.state() == QProcess::NotRunning; }));
  EXPECT_EQ(resident.exitCode(), 0);
  // The version is the program's own, so nothing was reported or announced.
  const std::string errors = resident.readAllStandardError().toStdString();
  // Leaving out the first letter matches both "Error" and "error".
  EXPECT_EQ(errors.find("rror"), std::string::npos) << errors;
  // An early return skips this, but then the QProcess destructor kills the script.
  vendor.terminate();
  vendor.waitForFinished(5000);
}

// Installed beside the program (the build tree lays it out so too), used while no download
// has replaced it.
TEST_F(ProgramProcessTest, AFirstStartWithoutTheVendorGetsTheKeywordListsTheProgramShips) {
  QProcessEnvironment env = Environment();
  // Nothing normally listens on port 1 of the loopback address, so a download is refused at once
  // instead of running into a timeout.
  env.insert("GOBBLEROO_SERVER", "http://127.0.0.1:1");
  Run(resident, {}, env);
  const std::string shipped = GOBBLEROO_TEST_DATA "/../../resources/lists/";
  // If the shipped list were empty or could not be read, an empty list in the data root would
  // equal it and the wait below would prove nothing.
  ASSERT_FALSE(ReadFile(shipped + "learn.lst").empty());
  EXPECT_TRUE(WaitUntil(
      [&] {
        return ReadFile(home / "lists/learn.lst") == ReadFile(shipped + "learn.lst") &&
               ReadFile(home / "lists/naughty.lst") == ReadFile(shipped + "naughty.lst");
      },
      15000));
  resident.terminate();
  ASSERT_TRUE(WaitUntil([&] { return resident.state() == QProcess::NotRunning; }));
  EXPECT_EQ(resident.exitCode(), 0);
}

// The programs running with this data root (found by their environment), for ending them.
std::vector<pid_t> ProgramsWithHome(const std::string& home) {
  std::vector<pid_t> found;
  const QByteArray mark = QByteArray("GOBBLEROO_HOME=") + home.c_str();
  // Each process has a folder in /proc named by its number; names such as "self" fail the
  // conversion and are skipped.
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const pid_t pid = entry.toInt(&number);
    if (!number) continue;
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    // Processes of other users cannot be read, and some end while the loop runs; both are passed
    // over.
    if (!environ.open(QIODevice::ReadOnly)) continue;
    const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(pid));
    // The entries of environ are separated by NUL bytes, and whole entries are compared, so a root
    // /tmp/a does not match /tmp/ab. The executable is checked as well because a browser started
    // by the program can inherit the same variable.
    if (environ.readAll().split('\0').contains(mark) &&
        exe.symLinkTarget() ==
            QFileInfo(QStringLiteral(GOBBLEROO_EXECUTABLE)).canonicalFilePath()) {
      found.push_back(pid);
    }
  }
  return found;
}

// With no resident running, the second start has to bring the program up and still end itself. The
// program left behind is not a child that a QProcess here knows, so it is found through /proc and
// ended by signal.
TEST_F(ProgramProcessTest, AFirstBrowserRequestStartsTheProgram) {
  Run(second, {"--browser", server.Url("site.localhost", "/first")}, Environment());
  ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(WaitUntil([&] { return server.WasAsked(server.Url("site.localhost", "/first")); }));
  Settle(300);
  EXPECT_EQ(server.CountFrom("ads.localhost"), 0);

  const std::vector<pid_t> programs = ProgramsWithHome(home.Path());
  // Exactly one, so no start has left a duplicate; it also guards front() against an empty vector.
  ASSERT_EQ(programs.size(), 1u);
  ::kill(programs.front(), SIGTERM);
  EXPECT_TRUE(WaitUntil([&] { return ProgramsWithHome(home.Path()).empty(); }));
}

// Each browser's desktop entry, run as the desktop runs it: Gobbleroo Firefox opens the protected
// Firefox whichever browser is chosen, watched as the chosen one is, and Gobbleroo Browser the
// chosen one; neither writes the choice.
TEST_F(ProgramProcessTest, EachBrowsersDesktopEntryOpensItsBrowserAndWritesNoChoice) {
  if (QStandardPaths::findExecutable(QStringLiteral("firefox-esr")).isEmpty()) {
    GTEST_SKIP() << "firefox-esr is not installed";
  }
  const struct {
    const char* entry;
    const char* choice;  // the settings' line, none for Chromium
  } cases[] = {
      {"gobbleroo-firefox.desktop", ""},
      {"gobbleroo-browser.desktop", "ProtectedBrowser=1\n"},
  };
  const std::string settingsFile = config / "Gobbleroo2004.ini";
  // Gives the whole settings line with its newline, or "" without one, so it compares directly
  // with the text written. If the line ends the file without a newline, npos + 1 wraps to 0 and
  // the count becomes huge, so substr gives the rest of the text.
  const auto choice = [&] {
    const std::string text = ReadFile(settingsFile);
    const std::size_t at = text.find("ProtectedBrowser=");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) + 1 - at);
  };
  // Numbers the addresses, /entry0 and then /entry1, so a request from the first round cannot
  // satisfy the second.
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    WriteFile(settingsFile, std::string("[Settings]\nAutoUpdate=0\n") + c.choice);
    QStringList words;
    for (const QString& line :
         QString::fromStdString(ReadFile(std::string(GOBBLEROO_TEST_DATA "/../../dist/") + c.entry))
             .split(QLatin1Char('\n'))) {
      if (line.startsWith(QLatin1String("Exec="))) words = line.mid(5).split(QLatin1Char(' '));
    }
    ASSERT_FALSE(words.isEmpty());
    // Takes the program's name off, leaving only the arguments; Run() starts the built executable
    // by its own path.
    ASSERT_EQ(words.takeFirst(), QStringLiteral("gobbleroo"));
    // A page of a blocked host first, which only the program refuses, then an allowed one.
    const QString blocked = server.Url("ads.localhost", QStringLiteral("/entry%1").arg(run));
    const QString page = server.Url("site.localhost", QStringLiteral("/entry%1").arg(run++));

    // The browser looks for our extension's host under $HOME: the test's own.
    TempDir userHome;
    QProcessEnvironment env = Environment();
    env.insert("HOME", QString::fromStdString(userHome.Path()));
    env.insert("GOBBLEROO_BROWSER_FLAGS", "--headless");
    Run(resident, {}, env);
    ASSERT_TRUE(WaitUntil([&] { return ResidentListens(); }));
    for (const QString& address : {blocked, page}) {
      // replaceInStrings changes the list it is called on, so it works on a copy and words keeps
      // its %u for the next address.
      Run(second, QStringList(words).replaceInStrings(QStringLiteral("%u"), address), env);
      ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }));
      EXPECT_EQ(second.exitCode(), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return server.WasAsked(page); }, 60000));
    // Taken while the resident runs, as processId() gives 0 once it has ended.
    const auto pid = static_cast<pid_t>(resident.processId());
    EXPECT_FALSE(ProcessesUnder(pid, "firefox-esr").empty());
    EXPECT_TRUE(ProcessesUnder(pid, "chromium").empty());
    Settle(1000);
    EXPECT_EQ(server.CountFrom("ads.localhost"), 0) << server.Requests().join(' ').toStdString();

    resident.terminate();
    ASSERT_TRUE(WaitUntil([&] { return resident.state() == QProcess::NotRunning; }, 30000));
    // Read only after the program has ended, so a choice written on the way out would be seen too.
    EXPECT_EQ(choice(), c.choice);
  }
}

}  // namespace
}  // namespace gobbleroo::test
