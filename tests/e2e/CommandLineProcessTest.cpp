#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>
#include <vector>

#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The real executable with its own data, settings and runtime folders.
class CommandLineProcessTest : public ::testing::Test {
 protected:
  CommandLineProcessTest() { ::chmod(runtime.Path().c_str(), 0700); }
  ~CommandLineProcessTest() override {
    if (resident.state() != QProcess::NotRunning) {
      resident.kill();
      resident.waitForFinished(5000);
    }
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GOBBLEROO_HOME", QString::fromStdString(home / "data"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("GOBBLEROO_SERVER", "http://127.0.0.1:1");
    env.insert("GOBBLEROO_BROWSER_FLAGS", AsFlagsVariable(TestBrowserFlags()));
    env.insert("TMPDIR", QString::fromStdString(temp.Path()));
    return env;
  }
  Outcome Run(const QStringList& arguments, int timeoutMs = 20000) {
    return Run(arguments, Environment(), timeoutMs);
  }
  Outcome Run(const QStringList& arguments, const QProcessEnvironment& env, int timeoutMs = 20000) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GOBBLEROO_EXECUTABLE), arguments);
    if (!process.waitForFinished(timeoutMs)) {
      process.kill();
      process.waitForFinished(5000);
      return {-1, "", "did not end"};
    }
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }
  bool DataCreated() const { return QDir(QString::fromStdString(home / "data")).exists(); }
  // The resident program, started and taking requests.
  void StartResident(const QStringList& arguments,
                     const QProcessEnvironment& env = QProcessEnvironment()) {
    resident.setProcessEnvironment(env.isEmpty() ? Environment() : env);
    resident.start(QStringLiteral(GOBBLEROO_EXECUTABLE), arguments);
    ASSERT_TRUE(resident.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] {
      return !QDir(QString::fromStdString(runtime.Path()))
                  .entryList({QStringLiteral("gobbleroo-*")}, QDir::System)
                  .isEmpty();
    })) << resident.readAllStandardError().toStdString();
  }
  Outcome EndResident() {
    resident.terminate();
    if (!resident.waitForFinished(20000)) return {-1, "", "did not end"};
    return {resident.exitCode(), resident.readAllStandardOutput().toStdString(),
            resident.readAllStandardError().toStdString()};
  }

  TempDir home;
  TempDir config;
  TempDir runtime;
  TempDir temp;
  QProcess resident;
};

TEST_F(CommandLineProcessTest, HelpVersionAndUnknownWordsEndAtOnce) {
  const struct {
    QStringList arguments;
    int status;
    const char* out;
    const char* err;
  } rows[] = {
      {{"--help"}, 0, "Usage: gobbleroo", ""},
      {{"-h"}, 0, "Usage: gobbleroo", ""},
      {{"--version"}, 0, "gobbleroo 1.1.1\n", ""},
      // Qt takes its own options first.
      {{"-platform", "offscreen", "--version"}, 0, "gobbleroo 1.1.1\n", ""},
      {{"--bogus"}, 2, "", "gobbleroo: unknown option --bogus\nUsage: gobbleroo"},
      {{"/startupnow"}, 2, "", "gobbleroo: unknown option /startupnow\nUsage: gobbleroo"},
      {{"--browser", "a", "b"}, 2, "", "gobbleroo: --browser takes one address\nUsage:"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments.join(' ').toStdString());
    const Outcome outcome = Run(row.arguments);
    EXPECT_EQ(outcome.status, row.status) << outcome.err;
    EXPECT_EQ(outcome.out.rfind(row.out, 0), 0u) << outcome.out;
    EXPECT_NE(outcome.err.find(row.err), std::string::npos) << outcome.err;
    // The usage goes to the one stream that is asked for or that tells of the mistake.
    EXPECT_EQ(outcome.out.empty(), row.status != 0) << outcome.out;
    EXPECT_FALSE(DataCreated()) << "nothing is created";
  }
}

// The choice of browser is the user's, saved for the next start; nothing else is made.
TEST_F(CommandLineProcessTest, TheProtectedBrowserIsChosenOnTheCommandLine) {
  for (const auto& [name, value] :
       {std::pair{"firefox", "ProtectedBrowser=1"}, std::pair{"chromium", "ProtectedBrowser=0"}}) {
    const Outcome outcome = Run({"--protected-browser", name});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(ReadFile(config / "Gobbleroo2004.ini").find(value), std::string::npos) << name;
    EXPECT_FALSE(DataCreated()) << name;
  }
}

// The browser starts the host mode with the manifest's path and our extension's id; outside a
// Firefox the program started, there is no program to pass messages to.
TEST_F(CommandLineProcessTest, TheHostModeNeedsTheProgramsBrowser) {
  const Outcome outcome = Run(
      {"/home/u/.mozilla/native-messaging-hosts/gobbleroo_guard.json", "guard@gobbleroo.invalid"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("not started by Gobbleroo"), std::string::npos) << outcome.err;
  EXPECT_FALSE(DataCreated());
}

TEST_F(CommandLineProcessTest, TheLogInStartEndsAtOnceWhenSwitchedOff) {
  WriteFile(config / "Gobbleroo2004.ini", "[Settings]\nRunAtWindowsStartup=0\n");
  for (const char* word : {"/startup", "/STARTUP", "/StartUp"}) {
    const Outcome outcome = Run({word});
    EXPECT_EQ(outcome.status, 0) << word << outcome.err;
    EXPECT_FALSE(DataCreated()) << word;
  }
}

// The command line is answered before a window system is touched: a display that cannot be
// reached does not matter.
TEST_F(CommandLineProcessTest, AMistakeIsToldWithoutADisplay) {
  QProcessEnvironment env = Environment();
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");
  env.insert("DISPLAY", ":4093");
  for (const QStringList& arguments :
       {QStringList{"--bogus"}, QStringList{"--browser", "a", "b"}, QStringList{"--demo", "now"}}) {
    const Outcome outcome = Run(arguments, env);
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find("Usage: gobbleroo"), std::string::npos) << outcome.err;
    EXPECT_FALSE(DataCreated());
  }
}

TEST_F(CommandLineProcessTest, MoreAfterTheLogInWordStartsTheProgramWhateverTheSwitch) {
  WriteFile(config / "Gobbleroo2004.ini", "[Settings]\nRunAtWindowsStartup=0\n");
  for (const QStringList& arguments : {QStringList{"/startup", "now"}, QStringList{"/startup "}}) {
    SCOPED_TRACE(arguments.join('|').toStdString());
    StartResident(arguments);
    EXPECT_TRUE(DataCreated());
    EXPECT_EQ(EndResident().status, 0);
  }
}

// Like any single-copy desktop program: a second start asks the running one to show its main
// window and ends; a second log-in start shows nothing.
TEST_F(CommandLineProcessTest, ASecondStartHandsOverToTheRunningProgram) {
  StartResident({});
  for (const QStringList& arguments :
       {QStringList{}, QStringList{"/startup"}, QStringList{"/STARTUP", "again"}}) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 0) << arguments.join(' ').toStdString();
    EXPECT_EQ(outcome.err, "") << arguments.join(' ').toStdString();
  }
  EXPECT_EQ(resident.state(), QProcess::Running);
  EXPECT_EQ(EndResident().status, 0);
}

// A setting that cannot be read at start: the error window is shown and stays until the user
// closes it; the program then ends with a failure status. Without a display, at once.
TEST_F(CommandLineProcessTest, ASettingThatCannotBeReadAtStartEndsWithAFailure) {
  WriteFile(config / "Gobbleroo2004.ini", "[Settings]\nShowTips=abc\n");
  const Outcome headless = Run({});
  EXPECT_EQ(headless.status, 1);
  EXPECT_NE(headless.err.find("176"), std::string::npos) << headless.err;

  // A platform where windows are shown: the window stays, and so does the program.
  QProcessEnvironment env = Environment();
  env.insert("QT_QPA_PLATFORM", "minimal");
  resident.setProcessEnvironment(env);
  resident.start(QStringLiteral(GOBBLEROO_EXECUTABLE), QStringList{});
  ASSERT_TRUE(resident.waitForStarted(10000));
  EXPECT_FALSE(resident.waitForFinished(3000)) << resident.readAllStandardError().toStdString();
  const Outcome closed = EndResident();
  EXPECT_EQ(closed.status, 1) << closed.err;
}

// Clients that connect and say nothing, more of them than the program may open files: it keeps
// listening, and the next start is served. The limits are lowered for the child to keep it quick;
// the program raises its soft limit to the hard one itself.
TEST_F(CommandLineProcessTest, TheHandOverOutlivesMoreIdleClientsThanTheFileLimit) {
  resident.setProcessEnvironment(Environment());
  resident.start(QStringLiteral("prlimit"),
                 {QStringLiteral("--nofile=64:256"), QStringLiteral("--"),
                  QStringLiteral(GOBBLEROO_EXECUTABLE)});
  ASSERT_TRUE(resident.waitForStarted(10000));
  QString socketPath;
  ASSERT_TRUE(WaitUntil([&] {
    const QStringList found = QDir(QString::fromStdString(runtime.Path()))
                                  .entryList({QStringLiteral("gobbleroo-*")}, QDir::System);
    if (!found.isEmpty()) socketPath = QString::fromStdString(runtime / found[0].toStdString());
    return !found.isEmpty();
  })) << resident.readAllStandardError().toStdString();

  QFile limits(QStringLiteral("/proc/%1/limits").arg(resident.processId()));
  ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
  const QByteArray table = limits.readAll();
  EXPECT_TRUE(table.contains(QByteArray("Max open files            256                  256")))
      << table.toStdString();

  std::vector<int> idle;
  const QByteArray path = QFile::encodeName(socketPath);
  for (int i = 0; i < 300; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i;
    idle.push_back(fd);
  }
  // Let the program meet them all.
  ::usleep(500000);
  const Outcome again = Run({});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_TRUE(QFileInfo::exists(socketPath)) << "the socket file stays";
  for (const int fd : idle) ::close(fd);
  const Outcome after = Run({});
  EXPECT_EQ(after.status, 0) << after.err << resident.readAllStandardError().toStdString();
  EXPECT_EQ(EndResident().status, 0);
}

// An address longer than a request can carry is refused at once, in the sender: nothing waits,
// no program is started.
TEST_F(CommandLineProcessTest, AnAddressTooLongToHandOverIsRefusedAtOnce) {
  const QString address = QStringLiteral("http://a.localhost/") + QString(100000, QLatin1Char('a'));
  const Outcome outcome = Run({QStringLiteral("--browser"), address});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("the address is 100019 bytes long; the program takes addresses of up "
                             "to"),
            std::string::npos)
      << outcome.err;
  EXPECT_FALSE(DataCreated()) << "no program was started";
}

TEST_F(CommandLineProcessTest, TheDemoRunsHeadlessOnItsOwnFoldersAndPrintsTheCounters) {
  const Outcome outcome = Run({"--demo"}, 90000);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Two banner frames refused and the pop-up eaten, as the demo page is written; the page, its
  // title and the two banners accessed (the eaten pop-up's page never loads), the page new.
  for (const char* line : {"Pop-Ups Eaten: 1\n", "Pop-Ups Allowed: 0\n", "URLs Accessed: 5\n",
                           "Ads Blocked: 2\n", "New URLs: 1\n"}) {
    EXPECT_NE(outcome.out.find(line), std::string::npos) << outcome.out << outcome.err;
  }
  // The user's lists and settings were never touched, and the demo's folders are gone.
  EXPECT_FALSE(DataCreated());
  EXPECT_TRUE(QDir(QString::fromStdString(config.Path()))
                  .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  EXPECT_TRUE(QDir(QString::fromStdString(temp.Path()))
                  .entryList({"gobbleroo-demo-*"}, QDir::AllEntries | QDir::Hidden)
                  .isEmpty());
}

}  // namespace
}  // namespace gobbleroo::test
