#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/HandOver.h"
#include "support/BrowserFlags.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {
namespace {

// Another user's server sitting at the program's socket name answers like the program would.
pid_t ServeAsAnotherUser(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0777) != 0 || ::listen(listener, 4) != 0) {
    ::_exit(4);
  }
  for (;;) {
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) ::_exit(5);
    char request[256];
    if (::read(client, request, sizeof request) >= 0 && ::write(client, "ok\n", 3) < 0) ::_exit(6);
    ::close(client);
  }
}

TEST(HandOverTest, ARequestIsNeverHandedToAnotherUsersServer) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to run a server as another user";
  TempDir dir;
  ::chmod(dir.Path().c_str(), 0777);
  const std::string path = dir / "gobbleroo-socket";
  const pid_t server = ServeAsAnotherUser(path);
  for (int i = 0; i < 100 && !FileExists(path); ++i) ::usleep(20000);
  ASSERT_TRUE(FileExists(path));

  EXPECT_FALSE(
      HandOver::Send(QString::fromStdString(path), QStringLiteral("http://a.localhost/"), 2000));

  ::kill(server, SIGKILL);
  ::waitpid(server, nullptr, 0);
}

// Without XDG_RUNTIME_DIR the socket goes into a folder of the user's alone under the temporary
// folder; a folder of that name that another user could have made or can enter is not used.
TEST(HandOverTest, WithoutARuntimeFolderTheSocketsFolderIsTheUsersAlone) {
  TempDir temp;
  ::chmod(temp.Path().c_str(), 01777);
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  const std::string tmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", temp.Path().c_str(), 1);
  const std::string folder = temp / ("gobbleroo-" + std::to_string(::getuid()));
  std::string problem;
  {
    SCOPED_TRACE("made fresh");
    const mode_t oldMask = ::umask(0);
    const QString name = HandOver::ServerName("/some/root", &problem);
    ::umask(oldMask);
    EXPECT_EQ(name.toStdString().rfind(folder + "/gobbleroo-", 0), 0u) << name.toStdString();
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    HandOver server(name, temp / "root", [](const QString&) {});
    EXPECT_TRUE(server.Listen());
    EXPECT_TRUE(HandOver::Listening(name));
  }
  {
    SCOPED_TRACE("a folder others can enter");
    ::chmod(folder.c_str(), 0777);
    EXPECT_TRUE(HandOver::ServerName("/some/root", &problem).isEmpty());
    EXPECT_NE(problem.find(folder), std::string::npos) << problem;
  }
  {
    SCOPED_TRACE("a link in the folder's place");
    ::rmdir(folder.c_str());
    TempDir elsewhere;
    ::chmod(elsewhere.Path().c_str(), 0700);
    ASSERT_EQ(::symlink(elsewhere.Path().c_str(), folder.c_str()), 0);
    EXPECT_TRUE(HandOver::ServerName("/some/root", &problem).isEmpty());
    ::unlink(folder.c_str());
  }
  if (::geteuid() == 0) {
    SCOPED_TRACE("another user's folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(HandOver::ServerName("/some/root", &problem).isEmpty());
  }
  if (!runtime.empty()) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  if (tmpdir.empty()) {
    ::unsetenv("TMPDIR");
  } else {
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
  }
}

// Two programs started at once for one data root (a double click, or the log-in start beside a
// "--browser"): only one may take requests, or both would write the same list files and start
// browsers on the same profile. Whichever listens first keeps the name; the other is told no.
TEST(HandOverTest, OnlyOneProgramListensAtAName) {
  TempDir dir;
  const QString name = QString::fromStdString(dir / "gobbleroo-socket");
  auto first = std::make_unique<HandOver>(name, dir.Path(), [](const QString&) {});
  HandOver second(name, dir.Path(), [](const QString&) {});
  ASSERT_TRUE(first->Listen());
  EXPECT_FALSE(second.Listen());
  // Once the first is gone, its name is free again.
  first.reset();
  HandOver third(name, dir.Path(), [](const QString&) {});
  EXPECT_TRUE(third.Listen());
}

// A program of an earlier version knows only the plain request: it refuses the one with an id,
// and the sender asks again the old way.
TEST(HandOverTest, AProgramThatKnowsOnlyThePlainRequestIsAskedThatWay) {
  TempDir dir;
  const std::string path = dir / "gobbleroo-socket";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  std::vector<std::string> asked;
  std::thread older([&] {
    for (int i = 0; i < 2; ++i) {
      const int client = ::accept(listener, nullptr, nullptr);
      if (client < 0) return;
      std::string line;
      char c = 0;
      while (::read(client, &c, 1) == 1 && c != '\n') line += c;
      asked.push_back(line);
      if (line.rfind("open ", 0) == 0 && ::write(client, "ok\n", 3) != 3) asked.push_back("?");
      ::close(client);
    }
  });
  EXPECT_EQ(HandOver::Request(QString::fromStdString(path), QStringLiteral("http://a.localhost/")),
            0);
  older.join();
  ::close(listener);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].rfind("open-once ", 0), 0u) << asked[0];
  EXPECT_EQ(asked[1], "open http://a.localhost/");
}

// A program busy for seconds finds every try of a "--browser" waiting when it comes back: the
// address opens once, and no second program is started beside the busy one.
TEST(HandOverTest, ARequestTriedAgainWhileTheProgramIsBusyOpensOnce) {
  TempDir root;
  TempDir runtime;
  TempDir config;
  ::chmod(runtime.Path().c_str(), 0700);
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string keptRuntime = oldRuntime != nullptr ? oldRuntime : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  const QString name = HandOver::ServerName(root.Path());
  int opened = 0;
  int shown = 0;
  HandOver program(name, root.Path(), [&](const QString& url) {
    EXPECT_EQ(url, QStringLiteral("http://a.localhost/page"));
    ++opened;
  });
  program.OnShow([&] { ++shown; });
  ASSERT_TRUE(program.Listen());

  QProcess sender;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("GOBBLEROO_HOME", QString::fromStdString(root.Path()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  sender.setProcessEnvironment(env);
  sender.start(QStringLiteral(GOBBLEROO_EXECUTABLE),
               {QStringLiteral("--browser"), QStringLiteral("http://a.localhost/page")});
  ASSERT_TRUE(sender.waitForStarted(10000));
  // Busy: no event is handled here for eight seconds.
  ::sleep(8);
  EXPECT_TRUE(WaitUntil([&] { return sender.state() == QProcess::NotRunning; }, 30000));
  // Whatever a stray second program would have asked has arrived by now.
  Settle(2000);
  EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(shown, 0) << "no second program was started";
  if (keptRuntime.empty()) {
    ::unsetenv("XDG_RUNTIME_DIR");
  } else {
    ::setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
  }
}

}  // namespace
}  // namespace gobbleroo::test
