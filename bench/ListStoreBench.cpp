// The URL list store at full capacity.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <algorithm>
#include <cstdlib>

#include "BenchFolder.h"
#include "HostNameGenerator.h"
#include "NullReporter.h"
#include "core/lists/CaseFold.h"
#include "core/lists/KeywordLists.h"
#include "core/lists/ListFile.h"
#include "core/lists/UrlListStore.h"

namespace gobbleroo::bench {
namespace {

// Counts rows as a real view's model reset would touch them: not at all.
class NullView : public ListViewSink {
 public:
  void Refill(const UrlTable& rows, RowTicks&) override { benchmark::DoNotOptimize(rows.Count()); }
};

// The BenchFolder base is built before the members, so Lists() is ready for the initializer of
// lists. It is also destroyed last, and a store declared after the fixture is gone before its
// files are removed.
struct Fixture : BenchFolder {
  std::string lists = Lists();
  NullReporter reporter;
  NullView view;
};

// Times lookups that find nothing. Listed keys and misses come from one distinct draw of 301 024,
// so no miss equals a listed key.
void BM_LookupFullBlocked(benchmark::State& state) {
  Fixture f;
  HostNameGenerator gen(1);
  std::vector<std::string> keys = gen.DistinctKeys(300000 + 1024);
  std::vector<std::string> misses(keys.end() - 1024, keys.end());
  keys.resize(300000);
  f.WriteListFile("blockedurls.lst", keys);
  UrlListStore store(f.reporter, f.lists);
  store.LoadList(ListCategory::kBlocked);
  std::size_t i = 0;
  for (auto _ : state) {
    // 1024 is a power of two, so the mask wraps the index: after 1023 comes 0 again.
    benchmark::DoNotOptimize(store.IsBlockedURL(misses[i++ & 1023]));
  }
}
BENCHMARK(BM_LookupFullBlocked);

// The seed and the draw match BM_LookupFullBlocked, so both look up the same misses among the same
// entries. Here each lookup walks the sorted vector to its end, as no entry matches.
void BM_NaiveLookupFullBlocked(benchmark::State& state) {
  HostNameGenerator gen(1);
  std::vector<std::string> table = gen.DistinctKeys(300000 + 1024);
  std::vector<std::string> misses(table.end() - 1024, table.end());
  table.resize(300000);
  std::sort(table.begin(), table.end(), CaseFold::Less);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& key = misses[i++ & 1023];
    bool found = false;
    for (const std::string& e : table) {
      if (e.empty()) break;
      if (e == key || std::string_view(e).substr(0, e.size() - 1) == key) {
        found = true;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_NaiveLookupFullBlocked)->Unit(benchmark::kMicrosecond);

void BM_AddURLNearFull(benchmark::State& state) {
  Fixture f;
  HostNameGenerator gen(2);
  // The first 299 999 keys go on the list and the other 100 000 are spare, so an added key is not
  // there yet.
  std::vector<std::string> keys = gen.DistinctKeys(299999 + 100000);
  std::vector<std::string> extra(keys.begin() + 299999, keys.end());
  keys.resize(299999);
  f.WriteListFile("blockedurls.lst", keys);
  UrlListStore store(f.reporter, f.lists);
  store.SetListView(ListCategory::kBlocked, &f.view);
  store.LoadList(ListCategory::kBlocked);
  std::size_t i = 0;
  for (auto _ : state) {
    // Each round adds one key to the 299 999 entries, then takes it out again untimed.
    store.AddURL(extra[i % extra.size()], ListCategory::kBlocked);
    state.PauseTiming();
    // i moves on only after the removal, so both calls name the same key and the next timed
    // addition starts from 299 999 entries again.
    store.RemoveURL(extra[i % extra.size()], ListCategory::kBlocked);
    ++i;
    state.ResumeTiming();
  }
}
// The count is fixed because the library would otherwise choose it from the timed part, which
// leaves out the paused removals.
BENCHMARK(BM_AddURLNearFull)->Unit(benchmark::kMicrosecond)->Iterations(50);

// What each addition to a full list writes: one line appended to its file of 300 000 lines.
void BM_AppendLineFullList(benchmark::State& state) {
  Fixture f;
  HostNameGenerator gen(4);
  // One key more than the file holds; the last one is taken out and becomes the appended line.
  std::vector<std::string> keys = gen.DistinctKeys(300001);
  const std::string extra = keys.back();
  keys.pop_back();
  f.WriteListFile("blockedurls.lst", keys);
  const ListFile file(f.lists + "/blockedurls.lst");
  // The same line is written each time, so the file grows by one line per iteration beyond its
  // first 300 000.
  for (auto _ : state) file.AppendLine(extra);
}
BENCHMARK(BM_AppendLineFullList)->Unit(benchmark::kMicrosecond);

void BM_LoadList300k(benchmark::State& state) {
  Fixture f;
  HostNameGenerator gen(3);
  f.WriteListFile("blockedurls.lst", gen.DistinctKeys(300000));
  UrlListStore store(f.reporter, f.lists);
  store.SetListView(ListCategory::kBlocked, &f.view);
  // The same store reads the file again in each iteration, so from the second one on it starts
  // with a filled table.
  for (auto _ : state) store.LoadList(ListCategory::kBlocked);
  state.counters["entries"] = static_cast<double>(store.Table(ListCategory::kBlocked).Count());
}
BENCHMARK(BM_LoadList300k)->Unit(benchmark::kMillisecond);

// Heap in use with every URL table and both keyword tables full (reported, not timed).
void BM_AllTablesFullMemory(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Fixture f;
    HostNameGenerator gen(4);
    f.WriteListFile("allowedurls.lst", gen.DistinctKeys(100000));
    f.WriteListFile("blockedurls.lst", gen.DistinctKeys(300000));
    f.WriteListFile("notifyurls.lst", gen.DistinctKeys(200000));
    std::vector<std::string> learn, naughty;
    for (int i = 0; i < 5000; ++i) learn.push_back(gen.Host().substr(0, 4 + gen.Random()() % 6));
    for (int i = 0; i < 10000; ++i) naughty.push_back(gen.Host().substr(0, 4 + gen.Random()() % 8));
    f.WriteListFile("learn.lst", learn);
    f.WriteListFile("naughty.lst", naughty);
    std::vector<std::string> fresh = gen.DistinctKeys(50000 + 5000);
    // Taken once the files are written and the key vectors exist, so their memory cancels out and
    // the difference is what the store and the keyword lists add.
    const struct mallinfo2 before = mallinfo2();
    state.ResumeTiming();
    {
      UrlListStore store(f.reporter, f.lists);
      KeywordLists keywords(f.reporter, f.lists);
      keywords.LoadLearnList();
      keywords.LoadNaughtyList();
      for (ListCategory c : {ListCategory::kAllowed, ListCategory::kBlocked, ListCategory::kNotify})
        store.LoadList(c);
      for (std::size_t i = 0; i < 50000; ++i) store.AddURL(fresh[i], ListCategory::kNew);
      for (std::size_t i = 50000; i < fresh.size(); ++i)
        store.AddURL(fresh[i], ListCategory::kOverride);
      // Read inside the block, while the store and keywords still hold their tables. uordblks
      // covers blocks in malloc's arenas and hblkhd those mapped separately, as large ones can be,
      // so both are summed.
      const struct mallinfo2 after = mallinfo2();
      state.counters["heap_MB"] =
          static_cast<double>((after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd)) /
          (1024.0 * 1024.0);
      // Paused before the block closes, so freeing the tables is not timed.
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AllTablesFullMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gobbleroo::bench
