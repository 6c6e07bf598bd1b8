#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "browser/BrowserLocation.h"
#include "browser/cdp/GuardExtension.h"
#include "core/Failure.h"
#include "core/ReportError.h"
#include "core/lists/KeywordLists.h"
#include "core/lists/UrlListStore.h"
#include "core/online/VersionCheck.h"
#include "platform/QtHttpFetcher.h"
#include "platform/QtSettingsStore.h"
#include "support/E2eSupport.h"

namespace gobbleroo::test {
namespace {

// Every figure a run measures goes to standard output, for docs/RELIABILITY.md.
void Result(const std::string& text) {
  std::printf("RESULT %s\n", text.c_str());
  std::fflush(stdout);
}

std::string Key(int n) {
  return "http://h" + std::to_string(n) + ".example/";
}

std::string ListOf(int first, int count) {
  std::string text;
  for (int n = first; n < first + count; ++n) text += Key(n) + "\r\n";
  return text;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

// A whole key of ours ("http://NAME/").
bool WholeKey(std::string_view text) {
  return text.compare(0, 7, "http://") == 0 && text.size() > 8 && text.back() == '/' &&
         text.find_first_of(" ,\r\n\"") == std::string::npos;
}

// Lines of a list file that are neither a whole key nor blank (a blanked removal), and a last
// line without its line end.
int TornLines(const std::string& content) {
  int torn = 0;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find("\r\n", start);
    if (end == std::string::npos) return torn + 1;
    const std::string line = content.substr(start, end - start);
    const bool blank = line.find_first_not_of(' ') == std::string::npos;
    if (!blank && !WholeKey(line)) ++torn;
    start = end + 2;
  }
  return torn;
}

class QuietReporter : public ErrorReporter {
 public:
  void SetErrorNumber(int) override {}
  void SetErrorLocation(int) override {}
  void SetErrorDescription(const std::string&) override {}
  void Show() override { ++shown; }
  int shown = 0;
};

// What a child said it did: each operation before it starts ("A KEY", "R KEY", a batch as "B"
// and its keys), and "ok" once it returned without a report.
struct Operation {
  bool add = true;
  std::vector<std::string> keys;
  bool done = false;
};

std::vector<Operation> ReadOperations(int fd) {
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  std::vector<Operation> operations;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line == "ok") {
      operations.back().done = true;
    } else if (line == "B") {
      operations.push_back({true, {}, false});
    } else if (line.compare(0, 2, "A ") == 0 || line.compare(0, 2, "R ") == 0) {
      operations.push_back({line[0] == 'A', {line.substr(2)}, false});
    } else {
      operations.back().keys.push_back(line);
    }
  }
  return operations;
}

// A child process adds, batch-adds (50 or 1000 entries) and removes on the blocked list without
// pause and is killed at a random moment; 200 times. After every kill the list as the next start
// loads it must hold only whole keys: every key whose addition returned, none whose removal
// returned, and all the others it held; the operation the kill cut short may have happened or not.
// The temporary files of killed rewrites must be gone once the next rewrite ran.
TEST(FaultRuns, KillDuringListRewritesAndAppends) {
  TempDir root;
  const std::string file = root / "blockedurls.lst";
  WriteFile(file, ListOf(0, 3000));
  std::set<std::string> listed;
  for (int n = 0; n < 3000; ++n) listed.insert(Key(n));
  std::mt19937 random(20040101);
  int leftoversSeen = 0;
  int maxLeftovers = 0;
  int tornTails = 0;
  int torn = 0;
  int lost = 0;
  int ghosts = 0;
  int operations = 0;
  for (int round = 0; round < 200; ++round) {
    int ready[2];
    int said[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(said), 0);
    // Room for all a child says before its kill, so it never waits on the pipe.
    ::fcntl(said[1], F_SETPIPE_SZ, 1 << 20);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::close(said[0]);
      const auto say = [&](const std::string& line) {
        if (::write(said[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
          ::_exit(2);
        }
      };
      QuietReporter reporter;
      UrlListStore store(reporter, root.Path());
      store.LoadList(ListCategory::kBlocked);
      std::mt19937 own(static_cast<unsigned>(round));
      if (::write(ready[1], "r", 1) != 1) ::_exit(2);
      for (int n = 100000 + round * 1000;; ++n) {
        const int shown = reporter.shown;
        const auto batch = [&](int size) {
          std::vector<std::string> keys;
          std::string text = "B\n";
          for (int i = 0; i < size; ++i) {
            keys.push_back("http://b" + std::to_string(n) + "-" + std::to_string(i) + ".example/");
            text += keys.back() + "\n";
          }
          say(text);
          store.AddBatch(ListCategory::kBlocked, keys);
        };
        switch (own() % 4) {
          case 0:
            say("A " + Key(n) + "\n");
            store.AddURL(Key(n), ListCategory::kBlocked);
            break;
          case 1:
            batch(50);
            break;
          case 2:
            // Some 30 KB in one write(): a kill can land between its pages.
            batch(1000);
            break;
          default: {
            const std::string key = Key(static_cast<int>(own() % 3000));
            say("R " + key + "\n");
            store.RemoveURL(key, ListCategory::kBlocked);
          }
        }
        if (reporter.shown == shown) say("ok\n");
      }
    }
    ::close(ready[1]);
    ::close(said[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
    const std::vector<Operation> done = ReadOperations(said[0]);
    ::close(said[0]);
    const int leftovers = static_cast<int>(FilesIn(root.Path()).size()) - 1;
    leftoversSeen += leftovers > 0;
    maxLeftovers = std::max(maxLeftovers, leftovers);
    // An append the kill cut part way: the file ends inside a line.
    const std::string content = ReadFile(file);
    tornTails += content.size() >= 2 && content.compare(content.size() - 2, 2, "\r\n") != 0;

    // The list as the next start of the program reads it.
    std::set<std::string> maybe;
    for (const Operation& op : done) {
      operations += op.done;
      for (const std::string& key : op.keys) {
        if (!op.done) {
          maybe.insert(key);
        } else if (op.add) {
          listed.insert(key);
        } else {
          listed.erase(key);
        }
      }
    }
    QuietReporter reporter;
    UrlListStore store(reporter, root.Path());
    store.LoadList(ListCategory::kBlocked);
    const UrlTable& table = store.Table(ListCategory::kBlocked);
    std::set<std::string> loaded;
    int tornNow = 0;
    for (std::size_t i = 0; i < table.Count(); ++i) {
      tornNow += !WholeKey(table.At(i));
      loaded.emplace(table.At(i));
    }
    int lostNow = 0;
    for (const std::string& key : listed) lostNow += !loaded.count(key) && !maybe.count(key);
    int ghostsNow = 0;
    for (const std::string& key : loaded) ghostsNow += !listed.count(key) && !maybe.count(key);
    EXPECT_EQ(tornNow, 0) << "round " << round;
    EXPECT_EQ(lostNow, 0) << "round " << round;
    EXPECT_EQ(ghostsNow, 0) << "round " << round;
    torn += tornNow;
    lost += lostNow;
    ghosts += ghostsNow;
    listed = std::move(loaded);
  }
  // One more rewrite, as the next start of the program would make.
  QuietReporter reporter;
  UrlListStore store(reporter, root.Path());
  store.LoadList(ListCategory::kBlocked);
  store.RemoveURL(Key(1), ListCategory::kBlocked);
  const std::vector<std::string> after = FilesIn(root.Path());
  EXPECT_EQ(after, std::vector<std::string>{"blockedurls.lst"});
  EXPECT_EQ(TornLines(ReadFile(file)), 0);
  Result("kill -9 during list writes: 200 kills, " + std::to_string(operations) +
         " operations returned, " + std::to_string(torn) + " torn entries, " +
         std::to_string(lost) + " lost, " + std::to_string(ghosts) + " back or unknown; " +
         std::to_string(tornTails) + " kills left an append torn in the file (not read); " +
         std::to_string(leftoversSeen) + " kills left a file beside the list (at most " +
         std::to_string(maxLeftovers) + " at once), " + std::to_string(after.size() - 1) +
         " left after the next rewrite; list of " +
         std::to_string(store.Table(ListCategory::kBlocked).Count()) + " entries at the end");
}

// A small file system of its own for the lists, which can be filled or made read-only.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& path) : path_(path) {
    ::mkdir(path.c_str(), 0755);
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  // Writes a filler file until nothing more fits.
  void Fill() {
    std::ofstream filler(path_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  void Free() { ::unlink((path_ + "/filler").c_str()); }
  bool ReadOnly(bool on) {
    return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | (on ? MS_RDONLY : 0), "size=1m") ==
           0;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

// One file operation of the program, on a lists folder holding a blocked list of 3000 entries
// and a keyword file. It leaves its mark in the file it changes.
struct FileOperation {
  const char* name;
  const char* file;
  std::function<void(const std::string& folder, ErrorReporter& reporter)> run;
  std::function<bool(const std::string& content)> done;
};

class PagesFetcher : public HttpFetcher {
 public:
  std::string OpenURL(const std::string& url) override {
    if (url.find("version") != std::string::npos) return "9.9.9";
    if (url.find("learn") != std::string::npos) return "learnlist\r\nfresh\r\nwords";
    throw Failure(Failure::kNetworkError, "no page");
  }
};

class NoOne : public MessageDialog {
 public:
  bool CanAsk() override { return false; }
  int Ask(Display, const std::string&, const std::string&) override { return 0; }
};

class NoNotes : public ReleaseNotesWindow {
 public:
  void SetReleaseNotes(const std::string&) override {}
  void Show() override {}
};

std::vector<FileOperation> FileOperations() {
  const auto store = [](const std::string& folder, ErrorReporter& reporter) {
    auto s = std::make_unique<UrlListStore>(reporter, folder);
    s->LoadList(ListCategory::kBlocked);
    return s;
  };
  return {
      {"append", "blockedurls.lst",
       [=](const std::string& folder, ErrorReporter& reporter) {
         store(folder, reporter)->AddURL("http://added.example/", ListCategory::kBlocked);
       },
       [](const std::string& c) { return c.find("http://added.example/") != std::string::npos; }},
      {"batch append", "blockedurls.lst",
       [=](const std::string& folder, ErrorReporter& reporter) {
         std::vector<std::string> batch;
         for (int n = 0; n < 2000; ++n) batch.push_back(Key(50000 + n));
         store(folder, reporter)->AddBatch(ListCategory::kBlocked, batch);
       },
       [](const std::string& c) { return c.find(Key(51999)) != std::string::npos; }},
      {"removal (rewrite)", "blockedurls.lst",
       [=](const std::string& folder, ErrorReporter& reporter) {
         store(folder, reporter)->RemoveURL(Key(7), ListCategory::kBlocked);
       },
       [](const std::string& c) { return c.find(Key(7) + "\r\n") == std::string::npos; }},
      {"new list file", "notifyurls.lst",
       [](const std::string& folder, ErrorReporter& reporter) {
         UrlListStore(reporter, folder).LoadList(ListCategory::kNotify);
       },
       [](const std::string&) { return true; }},
      {"keyword download", "learn.lst",
       [](const std::string& folder, ErrorReporter&) {
         PagesFetcher fetcher;
         NoOne dialog;
         NoNotes notes;
         VersionCheck(fetcher, dialog, notes, "http://vendor.localhost", folder).Run();
       },
       [](const std::string& c) { return c == "fresh\r\nwords\r\n"; }},
      // As the options page saves a choice: a failure is trapped and reported.
      {"settings save", "Gobbleroo2004.ini",
       [](const std::string& folder, ErrorReporter& reporter) {
         ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
         Trap(reporter, 30, [] { QtSettingsStore().SaveSetting("AdMode", "2"); });
       },
       [](const std::string& c) { return c.find("AdMode=2") != std::string::npos; }},
      // As the launcher writes the browser's refusal extension before each start.
      {"refusal extension", "refusal-guard/r0.json",
       [](const std::string& folder, ErrorReporter& reporter) {
         std::vector<QByteArray> rulesets(GuardExtension::kRulesets, "[]");
         rulesets[0] = "[" + QByteArray(20000, ' ') + "]";
         Trap(reporter, loc::kCdpRefusalRules, [&] {
           GuardExtension::Write(QString::fromStdString(folder + "/refusal-guard"), rulesets,
                                 QStringLiteral("fault run"));
         });
       },
       [](const std::string& c) { return c.size() == 20002; }},
  };
}

enum class Fault { kDiskFull, kReadOnlyFolder, kReadOnlyFileSystem };

// What one operation under one fault did: "done" (it could still work), "reported" (refused,
// reported, the old file as it was), "kept" (refused silently, the old file as it was) or what
// went wrong; then " / again: done" once the fault is gone.
std::string RunUnderFault(const FileOperation& op, Fault fault, const std::string& base) {
  SmallFileSystem fs(base);
  if (!fs.Mounted()) return "no file system";
  const std::string folder = base + "/lists";
  ::mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/" + op.file;
  WriteFile(folder + "/blockedurls.lst", ListOf(0, 3000));
  WriteFile(folder + "/learn.lst", "old\r\nwords\r\n");
  WriteFile(folder + "/Gobbleroo2004.ini", "[Settings]\nAdMode=1\n");
  const bool existed = FileExists(path);
  const std::string before = existed ? ReadFile(path) : "";

  const auto attempt = [&]() -> std::string {
    RecordingReporter reporter;
    op.run(folder, reporter);
    const bool exists = FileExists(path);
    const std::string after = exists ? ReadFile(path) : "";
    if (exists && TornLines(after) != 0 &&
        std::string(op.file).find("urls.lst") != std::string::npos) {
      return "TORN";
    }
    if (exists && op.done(after) && (after != before || !existed)) {
      return reporter.reports.empty() ? "done" : "done but reported";
    }
    if (exists != existed || after != before) return "DAMAGED";
    if (reporter.reports.empty()) return "kept";
    // What the report calls the fault.
    const std::string& said = reporter.reports.back().description;
    for (const char* name : {"Disk full", "Read-only file system", "Permission denied"}) {
      if (said.rfind(name, 0) == 0) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "reported as " + lower;
      }
    }
    return "reported as something else";
  };

  std::string result;
  switch (fault) {
    case Fault::kDiskFull:
      fs.Fill();
      result = attempt();
      fs.Free();
      break;
    case Fault::kReadOnlyFileSystem:
      if (!fs.ReadOnly(true)) return "no read-only remount";
      result = attempt();
      fs.ReadOnly(false);
      break;
    case Fault::kReadOnlyFolder: {
      // The files stay the user's and writable; only the folder refuses new names. Root ignores
      // that, so the operation runs as another user who owns the files.
      const std::string own = "chown -R 65534:65534 '" + base + "'";
      if (std::system(own.c_str()) != 0) return "no chown";
      ::chmod(folder.c_str(), 0555);
      result = RunUnprivileged(attempt);
      ::chmod(folder.c_str(), 0755);
      break;
    }
  }
  // The same operation once the fault is gone: the program goes on.
  for (const std::string& name : FilesIn(folder)) {
    if (name.find(".rewrite-") != std::string::npos) result += " LEFTOVER " + name;
  }
  for (const std::string& name : FilesIn(folder + "/refusal-guard")) {
    if (name.find(".tmp-") != std::string::npos) result += " LEFTOVER " + name;
  }
  RecordingReporter reporter;
  op.run(folder, reporter);
  const bool ok = reporter.reports.empty() && FileExists(path) && op.done(ReadFile(path));
  return result + (ok ? " / again: done" : " / again: FAILED");
}

TEST(FaultRuns, DiskFullAndReadOnlyDuringEachFileOperation) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for its small file systems";
  TempDir root;
  const struct {
    Fault fault;
    const char* name;
    // How a refusal must name the fault.
    const char* said;
  } faults[] = {
      {Fault::kDiskFull, "disk full", "reported as disk full"},
      {Fault::kReadOnlyFolder, "read-only folder", "reported as permission denied"},
      {Fault::kReadOnlyFileSystem, "read-only file system", "reported as read-only file system"}};
  for (const auto& fault : faults) {
    for (const FileOperation& op : FileOperations()) {
      const std::string result = RunUnderFault(op, fault.fault, root / "fs");
      Result(std::string(fault.name) + ", " + op.name + ": " + result);
      EXPECT_EQ(result.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos)
          << fault.name << ", " << op.name << ": " << result;
      if (result.rfind("reported", 0) == 0) {
        EXPECT_EQ(result.rfind(fault.said, 0), 0u)
            << fault.name << ", " << op.name << ": " << result;
      }
      EXPECT_NE(result.find("/ again: done"), std::string::npos) << result;
    }
  }
}

// Listening TCP sockets (IPv4 and IPv6) held by any process whose command line mentions
// marker.
int ListeningSocketsOf(const std::string& marker) {
  std::set<std::string> listening;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      char state[8] = {};
      unsigned long inode = 0;
      if (std::sscanf(line.c_str(), "%*s %*s %*s %7s %*s %*s %*s %*s %*s %lu", state, &inode) ==
              2 &&
          std::string(state) == "0A") {
        listening.insert("socket:[" + std::to_string(inode) + "]");
      }
    }
  }
  int found = 0;
  for (const std::string& pid : FilesIn("/proc")) {
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string command = ReadFile("/proc/" + pid + "/cmdline");
    if (command.find(marker) == std::string::npos) continue;
    for (const std::string& fd : FilesIn("/proc/" + pid + "/fd")) {
      char target[128] = {};
      const std::string link = "/proc/" + pid + "/fd/" + fd;
      if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && listening.count(target)) {
        ++found;
      }
    }
  }
  return found;
}

// The protected browser killed at a random moment of a page load, 50 times: each time the
// program lives on, holds no paused request, starts the browser again on the next address and
// screens again (a banner of a blocked host is refused, never fetched).
TEST(FaultRuns, BrowserKilledAndStartedAgainFiftyTimes) {
  ProgramFixture f;
  f.Page("/", "<title>Site</title><iframe src=\"" + f.Url("ads.localhost", "/banner").toUtf8() +
                  "\"></iframe>");
  f.WriteList("blockedurls.lst", {f.Url("ads.localhost")});
  f.Start();
  std::mt19937 random(50);
  int maxPausedAfterKill = 0;
  int portsSeen = 0;
  QElapsedTimer clock;
  clock.start();
  for (int round = 0; round < 50; ++round) {
    const auto blocked = f.Count().intAdsBlocked;
    const QString page = f.Url("site.localhost", QStringLiteral("/?round=%1").arg(round));
    f.pages[QStringLiteral("/?round=%1").arg(round)] = f.pages[QStringLiteral("/")];
    f.Open(page);
    ASSERT_TRUE(f.WaitForRequest(page, 60000))
        << "round " << round << ": monitoring did not resume";
    ASSERT_TRUE(WaitUntil([&] { return f.Count().intAdsBlocked > blocked; })) << round;
    portsSeen += ListeningSocketsOf(f.root.Path());
    // Killed at once, or a while into the page's life.
    Settle(static_cast<int>(random() % 400));
    const qint64 pid = f.program->Protected().BrowserProcessId();
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(WaitUntil([&] { return !f.program->Browser().IsConnected(); })) << round;
    maxPausedAfterKill = std::max(maxPausedAfterKill, f.program->Browser().PausedRequests());
    EXPECT_TRUE(f.program->Events().Enabled());
  }
  EXPECT_EQ(f.server.CountFrom("ads.localhost"), 0);
  EXPECT_EQ(maxPausedAfterKill, 0);
  EXPECT_EQ(portsSeen, 0);
  Result("browser killed 50 times in " + std::to_string(clock.elapsed() / 1000) +
         " s: monitoring resumed 50 times, " + std::to_string(f.Count().intAdsBlocked) +
         " banners refused, " + std::to_string(f.server.CountFrom("ads.localhost")) +
         " fetched, paused requests left after a kill: " + std::to_string(maxPausedAfterKill) +
         ", listening TCP sockets of the program or browser: " + std::to_string(portsSeen) +
         ", reports: " + std::to_string(f.reporter.reports.size()));
}

// The process that runs the refusal extension's worker killed 20 times (the kernel's out-of-memory
// killer takes it as it takes a page): each time a host is blocked right after and a page with its
// image and its web socket (which only the browser's rules refuse) opens 2 s later.
TEST(FaultRuns, TheGuardsWorkerKilledTwentyTimesWhileTheListsChange) {
  ProgramFixture f;
  f.Page("/", "<title>Site</title>");
  f.Start();
  f.Open(f.Url("site.localhost"));
  ASSERT_TRUE(f.WaitForRequest(f.Url("site.localhost"), 60000));
  int killed = 0;
  int imagesFetched = 0;
  int socketsReached = 0;
  int maxPaused = 0;
  QElapsedTimer clock;
  clock.start();
  for (int round = 0; round < 20; ++round) {
    const QString host = QStringLiteral("late%1.localhost").arg(round);
    const QString path = QStringLiteral("/round%1").arg(round);
    f.Page(path, "<title>round</title><img src='" + f.Url(host, "/img.png").toUtf8() +
                     "'><img src='" + f.Url("cdn.localhost", path + ".png").toUtf8() +
                     "'><script>new WebSocket('" +
                     f.Url(host, "/socket").replace("http://", "ws://").toUtf8() + "');</script>");
    const auto pid = static_cast<pid_t>(f.program->Protected().BrowserProcessId());
    const std::vector<pid_t> guard = ProcessesUnder(pid, "--extension-process");
    ASSERT_EQ(guard.size(), 1u) << "round " << round;
    killed += ::kill(guard[0], SIGKILL) == 0;
    f.program->State().lists.AddURL(f.Key(host), ListCategory::kBlocked);
    Settle(2000);
    f.Open(f.Url("site.localhost", path));
    ASSERT_TRUE(f.WaitForRequest(f.Url("cdn.localhost", path + ".png"), 60000)) << round;
    Settle(500);
    imagesFetched += f.server.WasAsked(f.Url(host, "/img.png"));
    socketsReached += f.server.WasAsked(f.Url(host, "/socket"));
    maxPaused = std::max(maxPaused, f.program->Browser().PausedRequests());
  }
  EXPECT_EQ(killed, 20);
  EXPECT_EQ(imagesFetched, 0);
  EXPECT_EQ(socketsReached, 0);
  EXPECT_EQ(maxPaused, 0);
  EXPECT_TRUE(f.reporter.reports.empty());
  Result("the guard's worker killed " + std::to_string(killed) + " times in " +
         std::to_string(clock.elapsed() / 1000) + " s: images of the hosts blocked right after " +
         std::to_string(imagesFetched) + " of 20 fetched, their web sockets " +
         std::to_string(socketsReached) + " of 20 reached, paused requests left at most " +
         std::to_string(maxPaused) + ", reports: " + std::to_string(f.reporter.reports.size()));
}

// A vendor's server gone wrong, on loopback.
class BadServer {
 public:
  enum class Kind {
    kSilent,
    kGarbage,
    kHugePage,
    kDrip,
    kVersionThenSilent,
    kEndlessHeaders,
    kCutKeywords
  };

  explicit BadServer(Kind kind) : kind_(kind) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) Serve(socket);
    });
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

 private:
  void Serve(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      const QByteArray request = socket->readAll();
      switch (kind_) {
        case Kind::kSilent:
          return;
        case Kind::kVersionThenSilent:
          if (request.contains("version")) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n9.9.9");
          }
          return;
        case Kind::kGarbage:
          socket->write(QByteArray(5000, '\x07') + "\r\n\r\n\x01\x02garbage");
          socket->disconnectFromHost();
          return;
        case Kind::kHugePage: {
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
          // A gigabyte, a megabyte at a time as the socket takes it.
          auto sent = std::make_shared<int>(0);
          auto more = [socket, sent] {
            if (socket->bytesToWrite() < (1 << 20) && *sent < 1024) {
              socket->write(QByteArray(1 << 20, 'a'));
              ++*sent;
            }
          };
          QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
          more();
          return;
        }
        case Kind::kEndlessHeaders: {
          // A header line every 100 ms, never the blank line that ends them.
          socket->write("HTTP/1.1 200 OK\r\n");
          auto* timer = new QTimer(socket);
          QObject::connect(timer, &QTimer::timeout, socket,
                           [socket] { socket->write("X-More: yes\r\n"); });
          timer->start(100);
          return;
        }
        case Kind::kCutKeywords: {
          // The keyword pages promise 3 000 words and send 40 % of them.
          if (request.contains("version")) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n1.1.1");
            return;
          }
          QByteArray page = request.contains("learn") ? "learnlist" : "naughtylist";
          for (int i = 0; i < 3000; ++i) page += "\r\nkeyword" + QByteArray::number(i);
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(page.size()) +
                        "\r\n\r\n" + page.left(page.size() * 4 / 10));
          socket->disconnectFromHost();
          return;
        }
        case Kind::kDrip: {
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
          auto* timer = new QTimer(socket);
          QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("l"); });
          timer->start(100);
          return;
        }
      }
    });
  }

  Kind kind_;
  QTcpServer server_;
};

TEST(FaultRuns, AVendorServerGoneWrongNeverHoldsUpTheStartUp) {
  const struct {
    BadServer::Kind kind;
    const char* name;
  } servers[] = {{BadServer::Kind::kSilent, "never answers"},
                 {BadServer::Kind::kGarbage, "answers garbage"},
                 {BadServer::Kind::kHugePage, "sends a 1 GiB page"},
                 {BadServer::Kind::kDrip, "drips a byte every 100 ms"},
                 {BadServer::Kind::kVersionThenSilent, "answers the version, then nothing"},
                 {BadServer::Kind::kEndlessHeaders, "sends headers without end"},
                 {BadServer::Kind::kCutKeywords, "cuts the keyword pages off at 40 %"}};
  for (const auto& row : servers) {
    BadServer server(row.kind);
    TempDir lists;
    WriteFile(lists / "learn.lst", "old\r\nwords\r\n");
    WriteFile(lists / "naughty.lst", "bad\r\nwords\r\n");
    QtHttpFetcher fetcher;
    NoOne dialog;
    NoNotes notes;
    QElapsedTimer clock;
    clock.start();
    VersionCheck(fetcher, dialog, notes, server.Base().toStdString(), lists.Path()).Run();
    const qint64 ms = clock.elapsed();
    const bool whole = ReadFile(lists / "learn.lst") == "old\r\nwords\r\n" &&
                       ReadFile(lists / "naughty.lst") == "bad\r\nwords\r\n" &&
                       FilesIn(lists.Path()).size() == 2;
    Result(std::string("vendor server ") + row.name + ": the online check took " +
           std::to_string(ms) + " ms (time-out " + std::to_string(QtHttpFetcher::kTimeoutMs) +
           " ms), keyword files " + (whole ? "unchanged" : "CHANGED"));
    EXPECT_LE(ms, QtHttpFetcher::kTimeoutMs + 1000) << row.name;
    EXPECT_TRUE(whole) << row.name;
  }
}

// The program the memory runs measure: this build's, or the one GOBBLEROO_FAULT_PROGRAM names
// (a release build: the sanitizers' allocator pads every block and keeps freed ones).
const char* ProgramPath() {
  const char* given = std::getenv("GOBBLEROO_FAULT_PROGRAM");
  return given != nullptr && *given != '\0' ? given : GOBBLEROO_EXECUTABLE;
}

// A hosts file of about bytes bytes, each line a name of its own.
void WriteHostsFile(const std::string& path, long long bytes) {
  std::string chunk;
  std::FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  long long size = 0;
  for (long i = 0; size < bytes; ++i) {
    chunk += "0.0.0.0 ads" + std::to_string(i) + ".tracker.example.com\n";
    if (chunk.size() > (1 << 20)) {
      size += static_cast<long long>(std::fwrite(chunk.data(), 1, chunk.size(), out));
      chunk.clear();
    }
  }
  std::fclose(out);
}

// A figure in kB of /proc/PID/status ("VmRSS:", "VmHWM:"); 0 when the process is gone.
long StatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

// The program itself, resident, on the data root home, as ImportPeak's import finds it (the
// hand-over socket under TMPDIR); stopped at the end.
class ResidentProgram {
 public:
  explicit ResidentProgram(const std::string& home) : home_(home) {
    const std::string flags = AsFlagsVariable(TestBrowserFlags()).toStdString();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("GOBBLEROO_HOME", home.c_str(), 1);
      ::unsetenv("XDG_RUNTIME_DIR");
      ::setenv("TMPDIR", home.c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("GOBBLEROO_BROWSER_FLAGS", flags.c_str(), 1);
      // Freed blocks go back at once, as in a build without the address sanitizer.
      ::setenv("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0", 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(ProgramPath(), ProgramPath(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ResidentProgram() {
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 200 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (::kill(pid_, SIGKILL) == 0) ::waitpid(pid_, nullptr, 0);
  }
  ResidentProgram(const ResidentProgram&) = delete;
  ResidentProgram& operator=(const ResidentProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // Until the program listens for hand-overs and its size has settled (its lists loaded).
  bool Ready() const {
    const std::string sockets = home_ + "/gobbleroo-" + std::to_string(::getuid());
    for (int i = 0; i < 1200 && FilesIn(sockets).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !FilesIn(sockets).empty() && Settled();
  }
  // Until the resident size stays within 1 % for 3 s.
  bool Settled() const {
    long last = StatusKb(pid_, "VmRSS:");
    for (int i = 0, still = 0; i < 120; ++i) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const long now = StatusKb(pid_, "VmRSS:");
      still = std::labs(now - last) * 100 <= last ? still + 1 : 0;
      last = now;
      if (still == 3) return true;
    }
    return false;
  }

 private:
  std::string home_;
  pid_t pid_ = -1;
};

// "gobbleroo --import-blocked FILE" in a child with its own data root (its standard error in
// FILE.err); its peak resident size in kB (the kernel's high-water mark, read while it runs: the
// rusage of a forked child counts the parent's memory it started as) and its exit status.
std::pair<long, int> ImportPeak(const std::string& home, const std::string& file) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("GOBBLEROO_HOME", home.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", home.c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    // What it says goes beside the file it reads, for a failure's message.
    const int err = ::open((file + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    ::execl(ProgramPath(), ProgramPath(), "--import-blocked", file.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  long peak = 0;
  const std::string proc = "/proc/" + std::to_string(pid) + "/status";
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    std::ifstream in(proc);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("VmHWM:", 0) == 0) peak = std::max(peak, std::atol(line.c_str() + 6));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {peak, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A 200 MB hosts file (6.5 million names) into an empty blocked list: the import streams, so its
// peak stays near what the full list itself takes, not near the file's keys.
TEST(FaultRuns, AHugeImportStaysNearTheSizeOfTheListItFills) {
  TempDir dir;
  const std::string hosts = dir / "hosts.txt";
  WriteHostsFile(hosts, 200LL * 1000 * 1000);
  WriteFile(dir / "one.txt", "0.0.0.0 one.example.com\n");
  TempDir empty;
  TempDir full;
  // The process with an empty list; the import; the full list loaded again for one more key.
  // Exit status 0: the list is full, the rest is counted as over capacity.
  const auto [base, baseStatus] = ImportPeak(empty.Path(), dir / "one.txt");
  QElapsedTimer clock;
  clock.start();
  const auto [peak, importStatus] = ImportPeak(full.Path(), hosts);
  const qint64 ms = clock.elapsed();
  const auto [loaded, loadStatus] = ImportPeak(full.Path(), dir / "one.txt");
  const long tables = loaded - base;
  Result("import of a 200 MB hosts file in " + std::to_string(ms / 1000) + " s: peak " +
         std::to_string(peak / 1024) + " MB; the process alone " + std::to_string(base / 1024) +
         " MB, with the full blocked list loaded " + std::to_string(loaded / 1024) +
         " MB, so the list's tables " + std::to_string(tables / 1024) +
         " MB and the import's peak " + std::to_string((peak - base) * 100 / std::max(1L, tables)) +
         " % of them");
  EXPECT_EQ(baseStatus, 0);
  EXPECT_EQ(importStatus, 0);
  EXPECT_EQ(loadStatus, 0);
  EXPECT_LE(peak - base, 2 * tables);
}

// A 100 MB hosts file handed to the running program: each batch of the import is a request of
// its own, so the program's peak stays near what its full list takes, and so does its size after.
TEST(FaultRuns, ARunningProgramStaysNearTheSizeOfItsListsThroughAHugeImport) {
  TempDir dir;
  const std::string hosts = dir / "hosts.txt";
  WriteHostsFile(hosts, 100LL * 1000 * 1000);
  TempDir home;
  long base = 0;
  long peak = 0;
  long after = 0;
  int importStatus = -1;
  {
    ResidentProgram program(home.Path());
    ASSERT_TRUE(program.Ready());
    base = StatusKb(program.Pid(), "VmRSS:");
    importStatus = ImportPeak(home.Path(), hosts).second;
    EXPECT_TRUE(program.Settled());
    peak = StatusKb(program.Pid(), "VmHWM:");
    after = StatusKb(program.Pid(), "VmRSS:");
  }
  long loaded = 0;
  {
    ResidentProgram program(home.Path());
    ASSERT_TRUE(program.Ready());
    loaded = StatusKb(program.Pid(), "VmRSS:");
  }
  const long tables = loaded - base;
  const auto percent = [&](long size) {
    return std::to_string((size - base) * 100 / std::max(1L, tables)) + " %";
  };
  Result("a running program through an import of a 100 MB hosts file: " +
         std::to_string(base / 1024) + " MB before, peak " + std::to_string(peak / 1024) + " MB, " +
         std::to_string(after / 1024) + " MB after; started again with the full list " +
         std::to_string(loaded / 1024) + " MB, so the tables " + std::to_string(tables / 1024) +
         " MB; the import's peak above the program " + percent(peak) + " of them, after it " +
         percent(after));
  const std::string said = ReadFile(hosts + ".err");
  EXPECT_EQ(importStatus, 0) << said.substr(said.size() - std::min<std::size_t>(said.size(), 400));
  EXPECT_GT(tables, 0);
  EXPECT_LE(peak - base, 2 * tables);
}

// The real program's environment for the hand-over runs: its own data, settings and runtime
// folders, no vendor server, the test browser.
QProcessEnvironment HandOverEnvironment(const TempDir& dir) {
  for (const char* folder : {"home", "config", "runtime"}) ::mkdir((dir / folder).c_str(), 0700);
  WriteFile(dir / "config/Gobbleroo2004.ini", "[Settings]\nAutoUpdate=0\n");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("GOBBLEROO_HOME", QString::fromStdString(dir / "home"));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir / "config"));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir / "runtime"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("GOBBLEROO_SERVER", "http://127.0.0.1:1");
  env.insert("GOBBLEROO_BROWSER_FLAGS", AsFlagsVariable(TestBrowserFlags()));
  return env;
}

std::string SocketIn(const TempDir& dir) {
  for (const std::string& name : FilesIn(dir / "runtime")) {
    if (name.rfind("gobbleroo-", 0) == 0) return dir / ("runtime/" + name);
  }
  return {};
}

int DescriptorsOf(qint64 pid) {
  return static_cast<int>(FilesIn("/proc/" + std::to_string(pid) + "/fd").size());
}

// Clients that connect to the hand-over socket and say nothing, more of them than the program
// may open files at first; then a second start, which asks the program to show its window.
TEST(FaultRuns, TheHandOverOutlivesIdleClients) {
  struct rlimit own;
  ::getrlimit(RLIMIT_NOFILE, &own);
  const struct rlimit wide = {std::max<rlim_t>(own.rlim_cur, 6000),
                              std::max<rlim_t>(own.rlim_max, 6000)};
  ::setrlimit(RLIMIT_NOFILE, &wide);
  const struct {
    int clients;
    const char* limits;
  } runs[] = {{1030, "1024:4096"}, {5000, "1024:4096"}, {1030, "1024:1024"}};
  for (const auto& run : runs) {
    TempDir dir;
    const QProcessEnvironment env = HandOverEnvironment(dir);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral("prlimit"),
                  {QStringLiteral("--nofile=") + run.limits, QStringLiteral("--"),
                   QString::fromUtf8(ProgramPath())});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] { return !SocketIn(dir).empty(); }));
    const std::string socketPath = SocketIn(dir);
    std::vector<int> idle;
    for (int i = 0; i < run.clients; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
      bool connected = false;
      for (int tries = 0; tries < 2000 && !connected; ++tries) {
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (!connected && errno != EAGAIN) break;
        if (!connected) ::usleep(1000);
      }
      if (!connected) {
        ::close(fd);
        break;
      }
      idle.push_back(fd);
    }
    ::usleep(1000000);
    const int held = DescriptorsOf(program.processId());
    const bool socketThere = FileExists(socketPath);
    QProcess second;
    second.setProcessEnvironment(env);
    QElapsedTimer took;
    took.start();
    second.start(QString::fromUtf8(ProgramPath()), QStringList{});
    const bool ended = second.waitForFinished(20000);
    const qint64 ms = took.elapsed();
    if (!ended) second.kill();
    for (const int fd : idle) ::close(fd);
    ::usleep(6000000);
    Result(std::to_string(run.clients) + " idle clients (" + std::to_string(idle.size()) +
           " got through), limits " + run.limits + ": the program holds " + std::to_string(held) +
           " descriptors; socket file " + (socketThere ? "there" : "gone") + "; second start " +
           (ended ? "status " + std::to_string(second.exitCode()) : std::string("did not end")) +
           " in " + std::to_string(ms) +
           " ms; the clients gone: " + std::to_string(DescriptorsOf(program.processId())) +
           " descriptors, socket file " + (FileExists(socketPath) ? "there" : "gone"));
    EXPECT_TRUE(socketThere);
    EXPECT_TRUE(ended && second.exitCode() == 0) << second.readAllStandardError().toStdString();
    program.terminate();
    if (!program.waitForFinished(20000)) program.kill();
    program.waitForFinished(5000);
  }
  ::setrlimit(RLIMIT_NOFILE, &own);
}

// The program stopped for seconds (SIGSTOP) while a "--browser" tries again and again: how often
// the page is fetched once it goes on, and how the sender ends.
TEST(FaultRuns, ABrowserRequestToAStoppedProgramOpensOnce) {
  LoopbackServer server([](const QString&, const QString&) {
    LoopbackServer::Response page;
    page.body = "<html><body>page</body></html>";
    return page;
  });
  TempDir dir;
  const QProcessEnvironment env = HandOverEnvironment(dir);
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(QString::fromUtf8(ProgramPath()), QStringList{});
  ASSERT_TRUE(program.waitForStarted(10000));
  ASSERT_TRUE(WaitUntil([&] { return !SocketIn(dir).empty(); }));
  const auto browse = [&](QProcess& sender, const QString& url) {
    sender.setProcessEnvironment(env);
    sender.start(QString::fromUtf8(ProgramPath()), {QStringLiteral("--browser"), url});
  };
  QProcess warm;
  browse(warm, server.Url(QStringLiteral("127.0.0.1"), QStringLiteral("/warm")));
  ASSERT_TRUE(WaitUntil([&] { return server.WasAsked(server.Url("127.0.0.1", "/warm")); }, 60000));
  for (const int seconds : {2, 4, 8, 30}) {
    const QString url =
        server.Url(QStringLiteral("127.0.0.1"), QStringLiteral("/stopped%1").arg(seconds));
    ::kill(static_cast<pid_t>(program.processId()), SIGSTOP);
    QProcess sender;
    QElapsedTimer took;
    took.start();
    browse(sender, url);
    qint64 ended = -1;
    WaitUntil(
        [&] {
          if (ended < 0 && sender.state() == QProcess::NotRunning) ended = took.elapsed();
          return took.elapsed() >= seconds * 1000;
        },
        seconds * 1000 + 1000);
    ::kill(static_cast<pid_t>(program.processId()), SIGCONT);
    WaitUntil(
        [&] {
          if (ended < 0 && sender.state() == QProcess::NotRunning) ended = took.elapsed();
          return ended >= 0;
        },
        30000);
    Settle(6000);
    const int fetched = static_cast<int>(server.Requests().count(url));
    Result("stopped " + std::to_string(seconds) + " s: the sender ended with status " +
           std::to_string(sender.exitCode()) + " after " + std::to_string(ended) +
           " ms; the page fetched " + std::to_string(fetched) + " times");
    EXPECT_EQ(fetched, 1) << seconds;
  }
  program.terminate();
  if (!program.waitForFinished(20000)) program.kill();
  program.waitForFinished(5000);
}

}  // namespace
}  // namespace gobbleroo::test
