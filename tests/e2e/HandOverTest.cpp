#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QString>
#include <cstring>
#include <memory>

#include "app/HandOver.h"
#include "unit/TestSupport.h"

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

// Two programs started at once for one data root (a double click, or the log-in start beside a
// "--browser"): only one may take requests, or both would write the same list files and start
// browsers on the same profile. Whichever listens first keeps the name; the other is told no.
TEST(HandOverTest, OnlyOneProgramListensAtAName) {
  TempDir dir;
  const QString name = QString::fromStdString(dir / "gobbleroo-socket");
  auto first = std::make_unique<HandOver>(name, [](const QString&) {});
  HandOver second(name, [](const QString&) {});
  ASSERT_TRUE(first->Listen());
  EXPECT_FALSE(second.Listen());
  // Once the first is gone, its name is free again.
  first.reset();
  HandOver third(name, [](const QString&) {});
  EXPECT_TRUE(third.Listen());
}

}  // namespace
}  // namespace gobbleroo::test
