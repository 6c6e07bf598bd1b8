// The filtering policy with every list full.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "BenchFolder.h"
#include "HostNameGenerator.h"
#include "NullReporter.h"
#include "core/ProgramState.h"
#include "core/lists/KeywordMatcher.h"
#include "core/policy/NavigationScreening.h"
#include "core/policy/PopUpDecision.h"
#include "core/policy/UrlKey.h"

namespace gobbleroo::bench {
namespace {

class NoControlKey : public KeyboardState {
 public:
  bool ControlKeyDown() override { return false; }
};

// The measured paths ask nothing; a question would mean the set-up is wrong.
class NoQuestions : public MessageDialog {
 public:
  int Ask(Display, const std::string&) override { std::abort(); }
};

// Every table full: allowed 100 000, blocked 300 000, notify 200 000, new 50 000, learn 5 000 and
// naughty 10 000 keywords. Probes: keys already in NEW that are on no other list and contain no
// keyword.
class FullTables {
 public:
  FullTables() : state(reporter, folder.Root()) {
    HostNameGenerator gen(11);
    std::vector<std::string> keys = gen.DistinctKeys(100000 + 300000 + 200000 + 50000 + 4096);
    auto take = [&keys](std::size_t from, std::size_t count) {
      return std::vector<std::string>(keys.begin() + static_cast<long>(from),
                                      keys.begin() + static_cast<long>(from + count));
    };
    allowed = take(0, 100000);
    blocked = take(100000, 300000);
    notify = take(400000, 200000);
    fresh = take(600000, 50000);
    unlisted = take(650000, 4096);
    folder.WriteListFile("allowedurls.lst", allowed);
    folder.WriteListFile("blockedurls.lst", blocked);
    folder.WriteListFile("notifyurls.lst", notify);

    // Keywords in the style of the downloaded lists: short lower-case words.
    auto word = [&gen](std::size_t minLength) {
      static const char kLetters[] = "bcdfghjklmnpqrstvwxzaeiouy";
      std::string w;
      const std::size_t n = minLength + gen.Random()() % 4;
      for (std::size_t i = 0; i < n; ++i) w += kLetters[gen.Random()() % 26];
      return w;
    };
    for (int i = 0; i < 5000; ++i) learn.push_back(word(6));
    for (int i = 0; i < 10000; ++i) naughty.push_back(word(6));
    folder.WriteListFile("learn.lst", learn);
    folder.WriteListFile("naughty.lst", naughty);

    state.keywords.LoadLearnList();
    state.keywords.LoadNaughtyList();
    for (const char* c : {"ALLOWED", "BLOCKED", "NOTIFY"}) state.lists.LoadList(c);
    for (const std::string& key : fresh) state.lists.AddURL(key, "NEW");
    for (const std::string& key : fresh) {
      if (!KeywordMatcher::LiteralContainsAny(learn, key) &&
          !KeywordMatcher::LiteralContainsAny(naughty, key)) {
        probes.push_back(key + "images/banner.gif");
      }
      if (probes.size() == 1024) break;
    }
    if (probes.size() < 1024) std::abort();
  }

  BenchFolder folder;
  NullReporter reporter;
  ProgramState state;
  std::vector<std::string> allowed, blocked, notify, fresh, unlisted, learn, naughty, probes;
};

FullTables& Tables() {
  static FullTables* tables = new FullTables();
  return *tables;
}

void BM_ScreenUnlisted(benchmark::State& state) {
  FullTables& t = Tables();
  NoControlKey keyboard;
  NoQuestions dialog;
  NavigationScreening screening(t.state, keyboard, dialog, t.reporter);
  std::size_t i = 0;
  for (auto _ : state) {
    bool cancel = false;
    screening.BeforeNavigate2(t.probes[i++ & 1023], cancel);
    benchmark::DoNotOptimize(cancel);
  }
}
BENCHMARK(BM_ScreenUnlisted);

bool LiteralLookup(const std::vector<std::string>& table, const std::string& key) {
  for (const std::string& e : table) {
    if (e.empty()) return false;
    if (e == key || std::string_view(e).substr(0, e.size() - 1) == key) return true;
  }
  return false;
}

// The same decision as BM_ScreenUnlisted by linear scans of the tables.
void BM_NaiveScreenUnlisted(benchmark::State& state) {
  FullTables& t = Tables();
  std::int64_t accessed = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    ++accessed;
    const std::string key = UrlKey::ForNavigation(t.probes[i++ & 1023]);
    bool decided = LiteralLookup(t.allowed, key) || LiteralLookup(t.blocked, key) ||
                   LiteralLookup(t.notify, key) ||
                   KeywordMatcher::LiteralContainsAny(t.naughty, key) ||
                   KeywordMatcher::LiteralContainsAny(t.learn, key) || LiteralLookup(t.fresh, key);
    benchmark::DoNotOptimize(decided);
  }
  benchmark::DoNotOptimize(accessed);
}
BENCHMARK(BM_NaiveScreenUnlisted)->Unit(benchmark::kMicrosecond);

void BM_PopUpDecision(benchmark::State& state) {
  FullTables& t = Tables();
  NoControlKey keyboard;
  PopUpDecision decision(t.state, keyboard, t.reporter);
  // Openers of every kind: on the allowed list, on the blocked list, on none.
  std::vector<std::string> openers;
  for (std::size_t k = 0; k < 1024; ++k) {
    const std::vector<std::string>& from =
        k % 3 == 0 ? t.allowed : (k % 3 == 1 ? t.blocked : t.unlisted);
    openers.push_back(from[(k * 97) % from.size()] + "index.html");
  }
  std::size_t i = 0;
  for (auto _ : state) {
    bool cancel = false;
    decision.NewWindow(openers[i++ & 1023], cancel);
    benchmark::DoNotOptimize(cancel);
  }
}
BENCHMARK(BM_PopUpDecision);

}  // namespace
}  // namespace gobbleroo::bench
