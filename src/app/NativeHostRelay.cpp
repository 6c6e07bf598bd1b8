/*
 * Joins the browser's standard input and output to a Unix socket whose path comes from the
 * environment. Main connects first, then sleeps in poll and lets Pass move one chunk at a time in
 * whichever direction has data. Pass reads once and relies on WriteAll to deliver the whole chunk
 * before the next poll.
 */
#include "NativeHostRelay.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HandOver.h"
#include "browser/firefox/FirefoxBrowser.h"
#include "browser/firefox/FirefoxProfile.h"

namespace gobbleroo {

namespace {

// Writes all of bytes; false when the other side is gone.
bool WriteAll(int fd, const char* bytes, ssize_t size) {
  // A socket or pipe may take only part of the bytes: if 40000 of 65536 are written, the next
  // round sends the remaining 25536.
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, static_cast<size_t>(size));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// Copies what can be read from one side to the other; false once either is done.
bool Pass(int from, int to) {
  char buffer[64 * 1024];
  ssize_t got = ::read(from, buffer, sizeof buffer);
  while (got < 0 && errno == EINTR) got = ::read(from, buffer, sizeof buffer);
  // A read of 0 is the end of the stream, so it stops the relay just as an error does.
  return got > 0 && WriteAll(to, buffer, got);
}

}  // namespace

bool NativeHostRelay::IsHostStart(int argc, char* argv[]) {
  return argc == 3 && std::strcmp(argv[2], FirefoxProfile::kExtensionId) == 0;
}

int NativeHostRelay::Main() {
  const char* name = std::getenv(FirefoxBrowser::kSocketVariable);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A name as long as sun_path would leave no room for its closing zero; the strcpy below depends
  // on this test.
  if (name == nullptr || std::strlen(name) >= sizeof address.sun_path) {
    std::fputs("gobbleroo: this Firefox was not started by Gobbleroo\n", stderr);
    return 1;
  }
  std::strcpy(address.sun_path, name);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0 ||
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !HandOver::PeerIsThisUser(socket)) {
    std::fprintf(stderr, "gobbleroo: Gobbleroo cannot be reached at %s\n", name);
    return 1;
  }
  pollfd sides[2] = {{STDIN_FILENO, POLLIN, 0}, {socket, POLLIN, 0}};
  for (;;) {
    if (::poll(sides, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    // Tests for any event, not just POLLIN: a hang-up must also reach read, which then reports the
    // end. Otherwise poll would return at once, again and again.
    if (sides[0].revents != 0 && !Pass(STDIN_FILENO, socket)) return 0;
    if (sides[1].revents != 0 && !Pass(socket, STDOUT_FILENO)) return 0;
  }
}

}  // namespace gobbleroo
