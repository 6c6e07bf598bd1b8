#include "TestSupport.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Failure.h"
#include "core/lists/RowTicks.h"
#include "core/lists/UrlTable.h"

namespace gobbleroo::test {

void RecordingListView::Refill(const UrlTable& rows, RowTicks& ticks) {
  // Failing before anything is stored leaves the earlier contents and the refill count as they
  // were.
  if (fail) throw Failure(Failure::kInternalError, "list view unavailable");
  ++refills;
  table = &rows;
  marks = &ticks;
  version = rows.Version();
  items.clear();
  ticked.clear();
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    items.emplace_back(rows.At(i));
    ticked.push_back(ticks.Ticked(i));
  }
}

bool RecordingListView::Current() const {
  // Compares with the live table, so the table of the last refill must still exist.
  return table != nullptr && table->Version() == version;
}

TempDir::TempDir() {
  std::string pattern = "/tmp/gobbleroo-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Others may enter: RunUnprivileged works in here as another user.
  ::chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
  // A test may have taken rights away from folders in here; the owner's rights come back first so
  // that rm can enter them.
  const std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) {
    // Left behind in /tmp; nothing else depends on it.
  }
}

std::vector<std::string> SortedLines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The body runs in a forked copy, so only its returned text reaches the caller; changes it makes
// to variables are lost.
std::string RunUnprivileged(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0) {
      const gid_t nogroup = 65534;
      // The user changes last, since after giving up root the process could no longer change its
      // groups.
      if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(65534) != 0) {
        ::_exit(3);
      }
    }
    const std::string result = body();
    std::size_t done = 0;
    while (done < result.size()) {
      // A pipe may accept only part of a long text, so writing goes on from where it stopped.
      const ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
      if (n <= 0) ::_exit(4);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // Reading to the end comes before waiting for the child: a result larger than the pipe's buffer
  // would otherwise block the child in write while the parent waits for it.
  std::string result;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("unprivileged child failed");
  }
  return result;
}

bool UnderCommaDecimalLocales(const std::function<void(const std::string& name)>& body) {
  // Copied into a string because later setlocale calls may overwrite the text it points to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  bool ran = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.ISO-8859-1"}) {
    if (std::setlocale(LC_ALL, name) == nullptr) continue;
    if (std::string(std::localeconv()->decimal_point) == ",") {
      ran = true;
      try {
        body(name);
      } catch (...) {
        std::setlocale(LC_ALL, previous.c_str());
        throw;
      }
    }
    std::setlocale(LC_ALL, previous.c_str());
  }
  return ran;
}

void WithFileSizeLimit(long maxBytes, const std::function<void()>& body) {
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process when a write passes the limit; ignored, it lets the
  // write fail with an error that the tested code can handle.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = old;
  // Only the soft limit drops; the hard one stays, so the old value can be set again without
  // special rights.
  limited.rlim_cur = static_cast<rlim_t>(maxBytes);
  ::setrlimit(RLIMIT_FSIZE, &limited);
  try {
    body();
  } catch (...) {
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    throw;
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
}

}  // namespace gobbleroo::test
