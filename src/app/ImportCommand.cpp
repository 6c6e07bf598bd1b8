#include "ImportCommand.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "HandOver.h"
#include "core/DataRoot.h"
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

}  // namespace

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
  std::vector<std::string> keys;
  BlockListParser parser(keys);
  long long before = 0;
  for (const std::string& path : paths) {
    long long read = 0;
    Trap(reporter, loc::kImportBlocked, [&] {
      parser.ReadFile(path, [&](std::uint64_t bytes) {
        read = static_cast<long long>(bytes);
        progress.Read(before + read);
      });
    });
    before += read;
  }
  if (progress.Shown()) {
    std::fprintf(stderr, "gobbleroo: adding %zu keys to the blocked list\n", keys.size());
  }

  UrlListStore::BatchCounts counts;
  switch (HandOver::SendImport(serverName, keys, counts)) {
    case HandOver::Delivery::kTaken:
      if (counts.failed) {
        std::fprintf(stderr,
                     "gobbleroo: the running program could not add the keys to its blocked list "
                     "(its error window says why)\n");
        ++reporter.failures;
      }
      break;
    case HandOver::Delivery::kFailed:
      std::fprintf(stderr,
                   "gobbleroo: the running program did not confirm the import; see its blocked "
                   "list\n");
      return 1;
    case HandOver::Delivery::kNoProgram: {
      bool folder = false;
      Trap(reporter, loc::kImportBlocked, [&] {
        DataRoot::CreateListsFolder(dataRoot);
        folder = true;
      });
      if (!folder) return 1;
      UrlListStore store(reporter, DataRoot::ListsFolder(dataRoot));
      const int failures = reporter.failures;
      store.LoadList("BLOCKED");
      // Keys checked against a list that could not be read would be added twice.
      if (reporter.failures != failures) return 1;
      counts = store.AddBatch(ListCategory::kBlocked, std::move(keys));
      break;
    }
  }
  std::printf("%zu added, %zu already listed, %zu skipped, %zu over capacity\n", counts.added,
              counts.alreadyListed, parser.Skipped(), counts.overCapacity);
  if (counts.overCapacity > 0) {
    std::fprintf(stderr, "gobbleroo: the blocked list is full: %zu keys did not fit\n",
                 counts.overCapacity);
  }
  return reporter.failures == 0 ? 0 : 1;
}

}  // namespace gobbleroo
