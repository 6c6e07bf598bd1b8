/*
 * Puts one obstacle per table row in the way of the settings file or a list file, runs a real
 * save, read, load or append against it, and checks the number and text of the Failure that is
 * thrown. Each row has a fresh temporary folder with a small tmpfs mounted over it where the
 * process may mount, so a disk can be full or read-only without touching the real one.
 * XDG_CONFIG_HOME leads the settings store into that folder and is set back after the last row.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "core/Failure.h"
#include "core/lists/ListFile.h"
#include "platform/QtSettingsStore.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {
namespace {

// A small file system of its own (root only), so that it can be filled up or made read-only.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& at) : at_(at) {
    // 64k is sixteen blocks of 4096 bytes, so Fill ends after a few writes. Without root the mount
    // fails, mounted_ stays false and at_ remains an ordinary folder.
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted_; }
  // Writes until the file system refuses a block. Call it only when Mounted() holds: on an
  // ordinary folder it would go on until the disk underneath is full.
  void Fill() const {
    std::FILE* file = std::fopen((at_ + "/filler").c_str(), "w");
    static const std::string block(4096, 'x');
    // Flushing after each block takes it out of the stdio buffer, so a lack of space ends the loop
    // here.
    while (file != nullptr && std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
           std::fflush(file) == 0) {
    }
    if (file != nullptr) std::fclose(file);
  }
  // A remount changes only the flags of the existing mount, so the files already there stay and
  // can still be read.
  void MakeReadOnly() const {
    ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

enum class Fault { kNone, kFull, kReadOnly };

// What is in the way of the settings or of a list file is said as what it is, whatever error
// number the system gives for it.
TEST(FileTroubleCausesTest, EachFailureSaysWhatIsInTheWay) {
  const auto saveSetting = [](const std::string&) { QtSettingsStore().SaveSetting("AdMode", "2"); };
  const auto readSetting = [](const std::string&) { QtSettingsStore().GetSetting("AdMode", "1"); };
  const auto loadList = [](const std::string& root) {
    ListFile(root + "/lists/blockedurls.lst").CreateIfMissing();
  };
  // 2000 lines of 19 characters are 38,000 bytes before any line ends, so the append needs several
  // new blocks and not just the rest of one.
  const auto appendList = [](const std::string& root) {
    ListFile(root + "/lists/blockedurls.lst")
        .AppendLines(std::vector<std::string_view>(2000, "http://ads.example/"));
  };
  // said has to occur somewhere in the description, so the rows leave out the temporary folder's
  // own path.
  const struct {
    const char* cause;
    std::function<void(const std::string& root)> arrange;
    Fault fault;
    std::function<void(const std::string& root)> operation;
    int number;
    std::string said;
  } rows[] = {
      {"a folder where the settings file should be",
       [](const std::string& root) { ::mkdir((root + "/config/Gobbleroo2004.ini").c_str(), 0700); },
       Fault::kNone, saveSetting, Failure::kPathFileAccessError,
       "/config/Gobbleroo2004.ini is a folder, not a file"},
      {"a folder where the settings file should be, read",
       [](const std::string& root) { ::mkdir((root + "/config/Gobbleroo2004.ini").c_str(), 0700); },
       Fault::kNone, readSetting, Failure::kPathFileAccessError,
       "/config/Gobbleroo2004.ini is a folder, not a file"},
      {"a file where the settings folder should be",
       [](const std::string& root) {
         ::rmdir((root + "/config").c_str());
         WriteFile(root + "/config", "");
       },
       Fault::kNone, saveSetting, Failure::kPathNotFound, "/config is a file, not a folder"},
      {"a file where the lists folder should be",
       [](const std::string& root) { WriteFile(root + "/lists", ""); }, Fault::kNone, loadList,
       Failure::kPathNotFound, "/lists is a file, not a folder"},
      {"a folder where a list file should be",
       [](const std::string& root) {
         ::mkdir((root + "/lists").c_str(), 0700);
         ::mkdir((root + "/lists/blockedurls.lst").c_str(), 0700);
       },
       Fault::kNone, appendList, Failure::kPathFileAccessError,
       "/lists/blockedurls.lst is a folder, not a file"},
      {"a full disk, settings", [](const std::string&) {}, Fault::kFull, saveSetting,
       Failure::kDiskFull, "Disk full (writing "},
      {"a full disk, list",
       [](const std::string& root) { ::mkdir((root + "/lists").c_str(), 0700); }, Fault::kFull,
       appendList, Failure::kDiskFull, "Disk full (writing "},
      {"a read-only file system, settings", [](const std::string&) {}, Fault::kReadOnly,
       saveSetting, Failure::kPathFileAccessError, "Read-only file system (rewriting "},
      {"a read-only file system, list",
       [](const std::string& root) { ::mkdir((root + "/lists").c_str(), 0700); }, Fault::kReadOnly,
       appendList, Failure::kPathFileAccessError, "Read-only file system (opening "},
  };
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cause);
    TempDir dir;
    // Declared after dir, so it is destroyed first and the mount is detached before dir's
    // destructor runs.
    SmallFileSystem small(dir.Path());
    // Rows with kNone need no mount and run in the plain folder. The others must stop here, or
    // Fill would write to the real disk.
    if (row.fault != Fault::kNone && !small.Mounted()) {
      std::printf("skipped (needs root to mount a file system): %s\n", row.cause);
      continue;
    }
    const std::string root = dir.Path();
    ::mkdir((root + "/config").c_str(), 0700);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root + "/config"));
    // The arranging comes before the fault, because a read-only file system would refuse the
    // folders it makes.
    row.arrange(root);
    if (row.fault == Fault::kFull) small.Fill();
    if (row.fault == Fault::kReadOnly) small.MakeReadOnly();
    try {
      row.operation(root);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Number(), row.number) << failure.Description();
      EXPECT_NE(failure.Description().find(row.said), std::string::npos) << failure.Description();
    }
  }
  qputenv("XDG_CONFIG_HOME", oldConfig);
}

}  // namespace
}  // namespace gobbleroo::test
