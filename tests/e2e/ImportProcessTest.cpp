/*
 * Runs the built executable with --import-blocked in child processes and checks the exit code, the
 * printed tally, the error text and the list file left behind. Every child gets its data root,
 * configuration and runtime directory from one environment, and an import finds a running program
 * only when both share the runtime directory. Tests that need a running program seed or choose
 * their data first, start it, and wait for its socket before importing. A loopback web server
 * inside the test records which hosts the browser asked for, which is how a refused frame is told
 * from a loaded one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstring>

#include "core/lists/BlockListParser.h"
#include "core/lists/DomainIndex.h"
#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// "gobbleroo --import-blocked" as a user runs it, with and without a program running.
class ImportProcessTest : public ::testing::Test {
 protected:
  // The handler reads frames afresh on each request, so a test may fill it after the fixture is
  // built. The runtime directory is closed to other users because the XDG specification asks for
  // mode 0700.
  ImportProcessTest()
      : server([this](const QString& host, const QString& path) {
          // Only /page carries the frames, one iframe for each entry. Any other path answers with
          // its own host and path.
          if (path == "/page") {
            QByteArray body = "<title>page</title>";
            for (const QString& frame : frames) {
              body += "<iframe src=\"" + frame.toUtf8() + "\"></iframe>";
            }
            return LoopbackServer::Response{200, body, {}};
          }
          return LoopbackServer::Response{200, "<p>" + host.toUtf8() + path.toUtf8(), {}};
        }) {
    ::chmod(runtime.Path().c_str(), 0700);
  }
  // Runs before the members are destroyed, so the temporary directories still exist while the
  // program shuts down. It gets ten seconds to end by itself, then is killed, and the last wait
  // collects the killed process.
  ~ImportProcessTest() override {
    if (resident.state() != QProcess::NotRunning) {
      resident.terminate();
      if (!resident.waitForFinished(10000)) resident.kill();
      resident.waitForFinished(5000);
    }
  }

  // mapped: names the browser resolves to the loopback server.
  QProcessEnvironment Environment(const QStringList& mapped = {}) const {
    // Starting from the system environment keeps PATH and the like for the child; the inserts then
    // replace whatever the developer's shell had set for the same names.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GOBBLEROO_HOME", QString::fromStdString(home.Path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A value inherited from the shell would reach the child and make the outcome depend on where
    // the test runs.
    env.remove("GOBBLEROO_CDP_URL");
    QStringList flags;
    for (QString flag : TestBrowserFlags()) {
      if (flag.startsWith("--host-resolver-rules=")) {
        QString maps;
        for (const QString& name : mapped) maps += "MAP " + name + " 127.0.0.1 , ";
        flag.insert(static_cast<int>(std::strlen("--host-resolver-rules=")), maps);
      }
      flags << flag;
    }
    env.insert("GOBBLEROO_BROWSER_FLAGS", AsFlagsVariable(flags));
    return env;
  }
  struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
  };
  // Runs one import to its end and collects what it printed. The checks inside are EXPECT and not
  // ASSERT because a fatal gtest check can only stand in a function returning void.
  Result Import(const QStringList& files, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GOBBLEROO_EXECUTABLE), QStringList{"--import-blocked"} + files);
    EXPECT_TRUE(process.waitForStarted(10000));
    // Polling the state instead of calling waitForFinished() avoids blocking this thread for the
    // whole import; two minutes leave room for a real filter list.
    EXPECT_TRUE(WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 120000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }
  // On Unix, QDir::System lists sockets, pipes and devices, so an ordinary file with a matching
  // name does not count. The runtime directory is new for each test, so a match comes from a
  // program this test started.
  bool ResidentListens() const {
    return !QDir(QString::fromStdString(runtime.Path()))
                .entryList({QStringLiteral("gobbleroo-*")}, QDir::System)
                .isEmpty();
  }
  std::string ListFile() const { return ReadFile(home / "lists/blockedurls.lst"); }
  static QString Fixture(const char* name) {
    return QStringLiteral(GOBBLEROO_TEST_DATA "/import/") + QString::fromLatin1(name);
  }

  // Members are destroyed in reverse order: the process and the server go before the directories,
  // and frames outlives the server whose handler reads it.
  TempDir home;
  TempDir config;
  TempDir runtime;
  QStringList frames;
  LoopbackServer server;
  QProcess resident;
};

// The missing third file makes the exit code 1 but does not stop the other two from being
// imported. The second import shows hosts.txt accounts for 16 of the 24 keys and 11 of the 19
// skipped entries, which leaves 8 and 8 for the rest.
TEST_F(ImportProcessTest, WithoutAProgramTheListFileIsAppendedAndAnUnreadableFileIsSaid) {
  const Result first = Import(
      {Fixture("hosts.txt"), Fixture("filters.txt"), QString::fromStdString(home / "missing.txt")},
      Environment());
  EXPECT_EQ(first.exitCode, 1);
  EXPECT_EQ(first.out, "24 added, 0 already listed, 19 skipped, 0 over capacity\n");
  EXPECT_NE(first.err.find("missing.txt"), std::string::npos) << first.err;
  const std::string file = ListFile();
  // Searching backwards from position 0 can only match at the very start, so this is a "begins
  // with" check.
  EXPECT_EQ(file.rfind("http://ads.example.com/\r\nhttps://ads.example.com/\r\n", 0), 0u);
  EXPECT_NE(file.find("\r\nhttps://*.one-label/\r\n"), std::string::npos);

  const Result again = Import({Fixture("hosts.txt")}, Environment());
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "0 added, 16 already listed, 11 skipped, 0 over capacity\n");
  EXPECT_EQ(ListFile(), file) << "nothing listed twice";
  EXPECT_EQ(again.err, "") << "a short import shows no progress";
}

// Input that is not a whole list: the import says so and adds no half-written name.
TEST_F(ImportProcessTest, CutEndlessOrHalfWrittenInputIsSaidAndNoHalfNameIsAdded) {
  {
    SCOPED_TRACE("a device that never ends");
    // The device yields zero bytes without a line break, so only a limit on line length can end
    // this import.
    const Result result = Import({"/dev/zero"}, Environment());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("longer than 64 KiB"), std::string::npos) << result.err;
  }
  {
    SCOPED_TRACE("a pipe whose writer stops inside a line");
    // Opening a pipe waits for the other end, so writer and import may start in either order. When
    // printf is done the shell closes its end, and the import meets the end of input inside the
    // second line.
    const std::string fifo = home / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    QProcess writer;
    writer.start("/bin/sh",
                 {"-c", QString::fromStdString("printf 'whole.example\nhalf.exa' > " + fifo)});
    const Result result = Import({QString::fromStdString(fifo)}, Environment());
    writer.waitForFinished(10000);
    EXPECT_EQ(result.exitCode, 1);
    // One whole host gives two keys, http and https. The cut name is in none of the four counts;
    // only the error text mentions it.
    EXPECT_EQ(result.out, "2 added, 0 already listed, 0 skipped, 0 over capacity\n");
    EXPECT_NE(result.err.find("ended inside line 2"), std::string::npos) << result.err;
    EXPECT_EQ(ListFile(), "http://whole.example/\r\nhttps://whole.example/\r\n");
  }
}

// An import from a shell without XDG_RUNTIME_DIR cannot reach a program started with it: it must
// not write the file behind that program (whose next removal would drop the imported keys). And a
// second program on the same data root is refused whatever its XDG_RUNTIME_DIR.
TEST_F(ImportProcessTest, ARunningProgramsListsAreNotWrittenFromAnotherEnvironment) {
  ::mkdir((home / "lists").c_str(), 0700);
  WriteFile(home / "lists/blockedurls.lst", "http://kept.example/\r\n");
  resident.setProcessEnvironment(Environment());
  resident.start(QStringLiteral(GOBBLEROO_EXECUTABLE), {});
  ASSERT_TRUE(resident.waitForStarted(10000));
  ASSERT_TRUE(WaitUntil([&] { return ResidentListens(); }));

  TempDir otherTemp;
  QProcessEnvironment elsewhere = Environment();
  // The data root stays the same while the way to the running program is taken away. The separate
  // TMPDIR makes sure nothing of it turns up in the temporary directory either.
  elsewhere.remove("XDG_RUNTIME_DIR");
  elsewhere.insert("TMPDIR", QString::fromStdString(otherTemp.Path()));
  const Result result = Import({Fixture("hosts.txt")}, elsewhere);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("cannot be reached"), std::string::npos) << result.err;
  EXPECT_EQ(ListFile(), "http://kept.example/\r\n");

  QProcess second;
  second.setProcessEnvironment(elsewhere);
  second.start(QStringLiteral(GOBBLEROO_EXECUTABLE), {});
  ASSERT_TRUE(second.waitForStarted(10000));
  EXPECT_TRUE(second.waitForFinished(30000));
  EXPECT_NE(second.readAllStandardError().indexOf("already running"), -1);
  EXPECT_EQ(resident.state(), QProcess::Running);
}

// The real filter lists go to the running program: a frame from a host under one of their
// domains is refused at once, without a restart.
TEST_F(ImportProcessTest, ARunningProgramTakesTheRealListsAndRefusesSubDomainsAtOnce) {
  const QString lists = QStringLiteral(GOBBLEROO_BLOCK_LISTS);
  const QStringList files = {lists + "/easylist.txt", lists + "/easyprivacy.txt"};
  if (::access(files[0].toLocal8Bit().constData(), R_OK) != 0) {
    GTEST_SKIP() << "no real block lists (scripts/fetch-block-lists could not fetch them)";
  }
  // A real ad domain of the lists, with a host under it the browser finds on loopback.
  std::vector<std::string> keys;
  BlockListParser parser(keys);
  parser.ReadFile(files[0].toStdString());
  QString domain;
  for (const std::string& key : keys) {
    DomainIndex::Scheme scheme;
    std::string_view name;
    if (DomainIndex::Parse(key, scheme, name) && name.find('.') != std::string_view::npos) {
      domain = QString::fromStdString(std::string(name));
      break;
    }
  }
  ASSERT_FALSE(domain.isEmpty());
  // Two labels below the listed domain, so an exact comparison of hosts would not refuse it.
  const QString adHost = "deep.sub." + domain;
  frames = {server.Url(adHost, "/banner"), server.Url("other.localhost", "/fine")};

  // The mapping belongs in this environment because the running program is the one that starts the
  // browser; the later import and request only talk to it.
  resident.setProcessEnvironment(Environment({"*." + domain, domain}));
  resident.start(QStringLiteral(GOBBLEROO_EXECUTABLE), {});
  ASSERT_TRUE(resident.waitForStarted(10000));
  ASSERT_TRUE(WaitUntil([&] { return ResidentListens(); }));

  const Result result = Import(files, Environment());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::size_t added = 0, listed = 0, skipped = 0, over = 0;
  // The real lists change, so the counts are read out and held to bounds instead of being compared
  // as text.
  ASSERT_EQ(std::sscanf(result.out.c_str(),
                        "%zu added, %zu already listed, %zu skipped, %zu over capacity", &added,
                        &listed, &skipped, &over),
            4)
      << result.out;
  EXPECT_GT(added, 100000u);
  EXPECT_EQ(over, 0u);
  EXPECT_NE(result.err.find("100%"), std::string::npos) << "a long import shows its progress";
  // The line break put in front lets the key match even when it is the first line of the file.
  EXPECT_NE(("\r\n" + ListFile()).find("\r\nhttp://*." + domain.toStdString() + "/\r\n"),
            std::string::npos)
      << "the program wrote its list file";

  QProcess open;
  open.setProcessEnvironment(Environment());
  open.setStandardOutputFile(QProcess::nullDevice());
  open.setStandardErrorFile(QProcess::nullDevice());
  open.start(QStringLiteral(GOBBLEROO_EXECUTABLE),
             {"--browser", server.Url("site.localhost", "/page")});
  ASSERT_TRUE(open.waitForStarted(10000));
  ASSERT_TRUE(WaitUntil([&] { return open.state() == QProcess::NotRunning; }));
  // The harmless frame of the same page must arrive first. Without that proof that the frames were
  // loaded, a count of zero for the ad host would say nothing.
  EXPECT_TRUE(WaitUntil([&] { return server.WasAsked(server.Url("other.localhost", "/fine")); }));
  Settle(500);
  EXPECT_EQ(server.CountFrom(adHost), 0) << server.Requests().join(' ').toStdString();
}

}  // namespace
}  // namespace gobbleroo::test
