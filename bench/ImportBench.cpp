// Real filter lists brought along: EasyList and EasyPrivacy as Debian ships them, fetched into the
// build tree by scripts/fetch-block-lists (scripts/bench does it). Without them these benchmarks
// say so and measure nothing.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <memory>

#include "BenchFolder.h"
#include "FullTables.h"
#include "HostNameGenerator.h"
#include "NoControlKey.h"
#include "NoQuestions.h"
#include "NullReporter.h"
#include "core/lists/BlockListParser.h"
#include "core/lists/UrlListStore.h"
#include "core/policy/NavigationScreening.h"
#include "core/policy/UrlKey.h"

namespace gobbleroo::bench {
namespace {

class NullView : public ListViewSink {
 public:
  void Refill(const UrlTable& rows, RowTicks&) override { benchmark::DoNotOptimize(rows.Count()); }
};

// The real lists' paths; none, with the benchmark marked skipped, when they are not fetched.
std::vector<std::string> ListPaths(benchmark::State& state) {
  const char* folder = std::getenv("GOBBLEROO_BLOCK_LISTS");
  const std::string base = folder != nullptr ? folder : GOBBLEROO_BLOCK_LISTS;
  std::vector<std::string> paths;
  for (const char* name : {"easylist.txt", "easyprivacy.txt"}) {
    const std::string path = base + "/" + name;
    if (::access(path.c_str(), R_OK) != 0) {
      state.SkipWithError("no block lists: run scripts/fetch-block-lists");
      return {};
    }
    paths.push_back(path);
  }
  return paths;
}

std::vector<std::string> ParseAll(const std::vector<std::string>& paths, std::size_t& skipped) {
  std::vector<std::string> keys;
  BlockListParser parser(keys);
  for (const std::string& path : paths) parser.ReadFile(path);
  skipped = parser.Skipped();
  return keys;
}

// Both lists into an empty blocked list: reading and parsing, the batch, the file append and the
// indexes.
void BM_ImportEasyList(benchmark::State& state) {
  const std::vector<std::string> paths = ListPaths(state);
  if (paths.empty()) return;
  BenchFolder folder;
  NullReporter reporter;
  NullView view;
  UrlListStore::BatchCounts counts;
  std::size_t skipped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink((folder.Lists() + "/blockedurls.lst").c_str());
    auto store = std::make_unique<UrlListStore>(reporter, folder.Lists());
    store->SetListView(ListCategory::kBlocked, &view);
    store->LoadList(ListCategory::kBlocked);
    state.ResumeTiming();
    counts = store->AddBatch(ListCategory::kBlocked, ParseAll(paths, skipped));
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.counters["added"] = static_cast<double>(counts.added);
  state.counters["already"] = static_cast<double>(counts.alreadyListed);
  state.counters["skipped"] = static_cast<double>(skipped);
}
BENCHMARK(BM_ImportEasyList)->Unit(benchmark::kMillisecond)->Iterations(10);

// One lookup of a key the imported blocked list does not hold: the exact probe and one domain
// probe per label of the host.
void BM_LookupImportedBlocked(benchmark::State& state) {
  const std::vector<std::string> paths = ListPaths(state);
  if (paths.empty()) return;
  BenchFolder folder;
  NullReporter reporter;
  UrlListStore store(reporter, folder.Lists());
  std::size_t skipped = 0;
  store.AddBatch(ListCategory::kBlocked, ParseAll(paths, skipped));
  HostNameGenerator gen(5);
  std::vector<std::string> misses;
  for (std::string& key : gen.DistinctKeys(2048)) {
    if (!store.IsBlockedURL(key)) misses.push_back(std::move(key));
  }
  misses.resize(1024);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store.IsBlockedURL(misses[i++ & 1023]));
}
BENCHMARK(BM_LookupImportedBlocked);

// A key on no list, screened with the imported lists as the blocked list (domain entries
// included) beside full allowed, notify and new lists.
void BM_ScreenImported(benchmark::State& state) {
  const std::vector<std::string> paths = ListPaths(state);
  if (paths.empty()) return;
  std::size_t skipped = 0;
  const std::vector<std::string> imported = ParseAll(paths, skipped);
  static FullTables* tables = new FullTables(&imported);
  FullTables& t = *tables;
  if (t.state.lists.Table(ListCategory::kBlocked).DomainCount() == 0) std::abort();
  std::vector<std::string> probes;
  for (const std::string& probe : t.probes) {
    if (!t.state.lists.IsBlockedURL(UrlKey::ForNavigation(probe))) probes.push_back(probe);
  }
  if (probes.size() < 512) std::abort();
  probes.resize(512);
  NoControlKey keyboard;
  NoQuestions dialog;
  NavigationScreening screening(t.state, keyboard, dialog, t.reporter);
  std::size_t i = 0;
  for (auto _ : state) {
    bool cancel = false;
    screening.BeforeNavigate2(probes[i++ & 511], cancel);
    benchmark::DoNotOptimize(cancel);
  }
  state.counters["blocked"] =
      static_cast<double>(t.state.lists.Table(ListCategory::kBlocked).Count());
}
BENCHMARK(BM_ScreenImported);

}  // namespace
}  // namespace gobbleroo::bench
