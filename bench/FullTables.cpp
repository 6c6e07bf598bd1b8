/*
 * Fills one data root and one program state to the sizes the benchmarks use. Made-up keys are cut
 * into slices, written as list files and read back by the state's own loaders, while the fresh
 * keys enter the new list through AddURL. The vectors keep the same entries for callers that scan
 * them or pick from them. Probes are chosen last, because they depend on the finished keyword
 * lists.
 */
#include "FullTables.h"

#include <cstdlib>

#include "HostNameGenerator.h"
#include "core/lists/KeywordMatcher.h"
#include "core/settings/Settings.h"

namespace gobbleroo::bench {

namespace {

// A first start: every key absent.
class NoSettings : public SettingsStore {
 public:
  std::string GetSetting(const std::string&, const std::string& defaultText) override {
    return defaultText;
  }
  void SaveSetting(const std::string&, const std::string&) override {}
};

}  // namespace

// state takes the reporter and the folder's path, so folder and reporter must stay declared before
// it.
FullTables::FullTables(const std::vector<std::string>* blockedKeys)
    : state(reporter, folder.Root()) {
  NoSettings noSettings;
  Settings(noSettings).ReadOptions(state.options);
  HostNameGenerator gen(11);
  // A single draw of 654 096 distinct keys, so no two slices below share a key.
  std::vector<std::string> keys = gen.DistinctKeys(100000 + 300000 + 200000 + 50000 + 4096);
  auto take = [&keys](std::size_t from, std::size_t count) {
    return std::vector<std::string>(keys.begin() + static_cast<long>(from),
                                    keys.begin() + static_cast<long>(from + count));
  };
  allowed = take(0, 100000);
  // A given list takes the place of the slice from 100 000 to 399 999; the other offsets stay as
  // they are.
  blocked = blockedKeys != nullptr ? *blockedKeys : take(100000, 300000);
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
    // word(6) gives 6 to 9 letters.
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
  for (ListCategory c : {ListCategory::kAllowed, ListCategory::kBlocked, ListCategory::kNotify})
    state.lists.LoadList(c);
  for (const std::string& key : fresh) state.lists.AddURL(key, ListCategory::kNew);
  for (const std::string& key : fresh) {
    if (!KeywordMatcher::LiteralContainsAny(learn, key) &&
        !KeywordMatcher::LiteralContainsAny(naughty, key)) {
      probes.push_back(key + "images/banner.gif");
    }
    if (probes.size() == 1024) break;
  }
  // Benchmarks pick probes with an index masked by 1023, so fewer than 1024 would be read past the
  // end.
  if (probes.size() < 1024) std::abort();
}

FullTables& FullTables::Shared() {
  static FullTables* tables = new FullTables();
  return *tables;
}

}  // namespace gobbleroo::bench
