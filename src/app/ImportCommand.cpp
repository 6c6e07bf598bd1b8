#include "ImportCommand.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "HandOver.h"
#include "core/DataRoot.h"
#include "core/DataRootLock.h"
#include "core/ErrorLocation.h"
#include "core/ReportError.h"
#include "core/lists/BlockListParser.h"
#include "core/lists/UrlListStore.h"
#include "platform/StderrErrorReporter.h"

namespace gobbleroo {

namespace {

// Reports on standard error and remembers that something failed.
class CountingReporter : public StderrErrorReporter {
 public:
  void Show() override {
    ++failures;
    StderrErrorReporter::Show();
  }
  int failures = 0;
};

// Every tenth of the whole input read, one line.
class Progress {
 public:
  explicit Progress(long long total) : total_(total) {}
  bool Shown() const { return total_ >= ImportCommand::kProgressBytes; }
  void Read(long long done) {
    if (!Shown()) return;
    const long long percent = done * 100 / total_;
    while (next_ <= percent && next_ <= 100) {
      std::fprintf(stderr, "gobbleroo: reading the block lists: %lld%%\n", next_);
      next_ += 10;
    }
  }

 private:
  long long total_;
  long long next_ = 10;
};

// Where the keys go, a batch at a time: the running program; with none, the blocked list's file,
// under the data root's lock. A program that ends part way leaves the rest to the file.
class ImportTarget {
 public:
  ImportTarget(const std::string& dataRoot, const QString& serverName, CountingReporter& reporter)
      : dataRoot_(dataRoot), serverName_(serverName), reporter_(reporter), lock_(dataRoot) {}

  // False once the import cannot go on.
  bool Add(std::vector<std::string>&& keys) {
    if (stopped_ || keys.empty()) return !stopped_;
    UrlListStore::BatchCounts counts;
    for (int tries = 0; store_ == nullptr; ++tries) {
      switch (HandOver::SendImport(serverName_, keys, counts)) {
        case HandOver::Delivery::kTaken:
          Count(counts);
          if (counts.failed) {
            std::fprintf(stderr,
                         "gobbleroo: the running program could not add the keys to its blocked "
                         "list (its error window says why)\n");
            ++reporter_.failures;
            stopped_ = true;
          }
          return !stopped_;
        case HandOver::Delivery::kFailed:
          std::fprintf(stderr,
                       "gobbleroo: the running program did not confirm the import; see its "
                       "blocked list\n");
          unconfirmed_ = true;
          stopped_ = true;
          return false;
        case HandOver::Delivery::kNoProgram:
          break;
      }
      const Opened opened = OpenList();
      if (opened == Opened::kFailed || (opened == Opened::kProgramListens && tries == 3)) {
        stopped_ = true;
        ++reporter_.failures;
        return false;
      }
    }
    counts = store_->AddBatch(ListCategory::kBlocked, std::move(keys));
    Count(counts);
    stopped_ = counts.failed;
    return !stopped_;
  }

  const UrlListStore::BatchCounts& Totals() const { return totals_; }
  bool Unconfirmed() const { return unconfirmed_; }

 private:
  void Count(const UrlListStore::BatchCounts& counts) {
    totals_.added += counts.added;
    totals_.alreadyListed += counts.alreadyListed;
    totals_.overCapacity += counts.overCapacity;
  }

  enum class Opened { kOpened, kProgramListens, kFailed };
  static constexpr qint64 kLockWaitMs = 5000;

  // Takes the data root's lock and loads the blocked list. A program that holds the lock but does
  // not listen yet is starting: the keys go to it once it listens.
  Opened OpenList() {
    bool taken = false;
    bool listens = false;
    const int failures = reporter_.failures;
    QElapsedTimer waited;
    waited.start();
    std::string holder;
    Trap(reporter_, loc::kImportBlocked, [&] {
      DataRoot::CreateListsFolder(dataRoot_);
      while (!(taken = lock_.TryTake("import")) && waited.elapsed() < kLockWaitMs) {
        QThread::msleep(100);
        if ((listens = HandOver::Listening(serverName_))) return;
        holder = lock_.Holder();
        // A program that runs but is not at our socket (another XDG_RUNTIME_DIR) cannot be
        // reached: its lists are not written behind its back.
        if (holder == "program" && waited.elapsed() >= 1000) return;
      }
    });
    if (listens) return Opened::kProgramListens;
    if (reporter_.failures != failures) return Opened::kFailed;
    if (!taken) {
      std::fputs(holder == "program"
                     ? "gobbleroo: a Gobbleroo runs for this data root but cannot be reached "
                       "(was it started with another XDG_RUNTIME_DIR?); its lists are left "
                       "alone: end it, or import from where it was started\n"
                     : "gobbleroo: another import holds the lists of this data root; try again "
                       "once it has ended\n",
                 stderr);
      return Opened::kFailed;
    }
    store_ = std::make_unique<UrlListStore>(reporter_, DataRoot::ListsFolder(dataRoot_));
    store_->LoadList(ListCategory::kBlocked);
    // Keys checked against a list that could not be read would be added twice.
    if (reporter_.failures != failures) {
      store_.reset();
      return Opened::kFailed;
    }
    return Opened::kOpened;
  }

  std::string dataRoot_;
  QString serverName_;
  CountingReporter& reporter_;
  DataRootLock lock_;
  std::unique_ptr<UrlListStore> store_;
  UrlListStore::BatchCounts totals_;
  bool stopped_ = false;
  bool unconfirmed_ = false;
};

// Thrown through the parser to stop reading once the keys can go nowhere.
struct Stopped {};

}  // namespace

int ImportCommand::Run(const std::string& dataRoot, const QString& serverName,
                       const QStringList& files) {
  CountingReporter reporter;
  std::vector<std::string> paths;
  long long total = 0;
  for (const QString& file : files) {
    paths.push_back(file.toLocal8Bit().toStdString());
    struct stat st;
    if (::stat(paths.back().c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += st.st_size;
  }
  Progress progress(total);
  ImportTarget target(dataRoot, serverName, reporter);
  // The keys go on in batches as they are read, so a huge list never sits in memory whole.
  std::vector<std::string> keys;
  BlockListParser parser(keys);
  long long before = 0;
  for (const std::string& path : paths) {
    long long read = 0;
    try {
      parser.ReadFile(path, [&](std::uint64_t bytes) {
        read = static_cast<long long>(bytes);
        progress.Read(before + read);
        if (keys.size() < kBatchKeys) return;
        const bool goesOn = target.Add(std::move(keys));
        keys.clear();
        if (!goesOn) throw Stopped{};
      });
    } catch (const Stopped&) {
      break;
    } catch (...) {
      ReportError(reporter, loc::kImportBlocked);
    }
    before += read;
  }
  target.Add(std::move(keys));
  if (target.Unconfirmed()) return 1;
  const UrlListStore::BatchCounts& counts = target.Totals();
  if (progress.Shown()) {
    std::fprintf(stderr, "gobbleroo: %zu keys added to the blocked list\n", counts.added);
  }
  std::printf("%zu added, %zu already listed, %zu skipped, %zu over capacity\n", counts.added,
              counts.alreadyListed, parser.Skipped(), counts.overCapacity);
  if (counts.overCapacity > 0) {
    std::fprintf(stderr, "gobbleroo: the blocked list is full: %zu keys did not fit\n",
                 counts.overCapacity);
  }
  return reporter.failures == 0 ? 0 : 1;
}

int ImportCommand::Main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList files = app.arguments().mid(2);
  if (files.isEmpty()) {
    std::fprintf(stderr, "usage: gobbleroo --import-blocked FILE...\n");
    return 2;
  }
  const std::string root = DataRoot::Resolve(std::getenv("GOBBLEROO_HOME"),
                                             QCoreApplication::applicationDirPath().toStdString(),
                                             std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  return Run(root, HandOver::ServerName(root), files);
}

}  // namespace gobbleroo
