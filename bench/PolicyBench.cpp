// The filtering policy with every list full.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "FullTables.h"
#include "NoControlKey.h"
#include "NoQuestions.h"
#include "core/lists/KeywordMatcher.h"
#include "core/policy/NavigationScreening.h"
#include "core/policy/PopUpDecision.h"
#include "core/policy/RefusalRules.h"
#include "core/policy/UrlKey.h"

namespace gobbleroo::bench {
namespace {

// Times one navigation decision per probe. NoQuestions aborts when asked anything, so a probe that
// led to a question would end the run instead of distorting the time.
void BM_ScreenUnlisted(benchmark::State& state) {
  FullTables& t = FullTables::Shared();
  NoControlKey keyboard;
  NoQuestions dialog;
  NavigationScreening screening(t.state, keyboard, dialog, t.reporter);
  std::size_t i = 0;
  for (auto _ : state) {
    // Reset for each probe, so one verdict does not carry over into the next call.
    bool cancel = false;
    screening.BeforeNavigate2(t.probes[i++ & 1023], cancel);
    benchmark::DoNotOptimize(cancel);
  }
}
BENCHMARK(BM_ScreenUnlisted);

// The refusal rules of full lists, built again after each list change (the browser then gets
// only the rules whose digest changed).
void BM_RefusalRulesFullLists(benchmark::State& state) {
  FullTables& t = FullTables::Shared();
  std::size_t hosts = 0;
  for (auto _ : state) {
    const std::vector<RefusalRule> rules = RefusalRules::Build(t.state);
    // Starts again from zero in each iteration, so the counter reports the hosts of one build and
    // not a sum over all of them.
    hosts = 0;
    for (const RefusalRule& rule : rules) hosts += rule.hostCount;
    benchmark::DoNotOptimize(hosts);
  }
  state.counters["hosts"] = static_cast<double>(hosts);
}
BENCHMARK(BM_RefusalRulesFullLists)->Unit(benchmark::kMillisecond);

bool LiteralLookup(const std::vector<std::string>& table, const std::string& key) {
  for (const std::string& e : table) {
    if (e.empty()) return false;
    if (e == key || std::string_view(e).substr(0, e.size() - 1) == key) return true;
  }
  return false;
}

// The same decision as BM_ScreenUnlisted by linear scans of the tables.
void BM_NaiveScreenUnlisted(benchmark::State& state) {
  FullTables& t = FullTables::Shared();
  std::int64_t accessed = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    ++accessed;
    const std::string key = UrlKey::ForNavigation(t.probes[i++ & 1023]);
    // The first match ends the chain. Probes hold no keyword and their keys are only among the
    // fresh ones, so the first five scans run to the end before the last finds the key.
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
  FullTables& t = FullTables::Shared();
  NoControlKey keyboard;
  PopUpDecision decision(t.state, keyboard, t.reporter);
  // Openers of every kind: on the allowed list, on the blocked list, on none.
  std::vector<std::string> openers;
  for (std::size_t k = 0; k < 1024; ++k) {
    const std::vector<std::string>& from =
        k % 3 == 0 ? t.allowed : (k % 3 == 1 ? t.blocked : t.unlisted);
    // The factor 97 spreads the picks over each list, and the remainder keeps them inside the
    // shorter one. For k = 4 the opener is blocked[388]; for k = 1022 it is unlisted[830], since
    // 99 134 % 4096 is 830.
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
