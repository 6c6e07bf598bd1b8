#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/lists/CaseFold.h"
#include "core/lists/UrlListStore.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {

using Texts = std::vector<std::string>;

// A store over a fresh lists folder, with a recording view on each of the four list pages
// (views[0..3]: ALLOWED, BLOCKED, NOTIFY, NEW).
class UrlListStoreFixture : public ::testing::Test {
 protected:
  UrlListStoreFixture() : lists(dir / "lists"), store(reporter, lists) {
    ::mkdir(lists.c_str(), 0755);
    store.SetListView(ListCategory::kAllowed, &views[0]);
    store.SetListView(ListCategory::kBlocked, &views[1]);
    store.SetListView(ListCategory::kNotify, &views[2]);
    store.SetListView(ListCategory::kNew, &views[3]);
  }

  Texts Entries(ListCategory category) const {
    const UrlTable& table = store.Table(category);
    Texts out;
    for (std::size_t i = 0; i < table.Count(); ++i) out.emplace_back(table.At(i));
    return out;
  }
  std::string File(const char* name) const { return ReadFile(lists + "/" + name); }

  TempDir dir;
  std::string lists;
  RecordingReporter reporter;
  RecordingListView views[4];
  UrlListStore store;
};

// The folded order, then the exact entries whatever their order: entries equal but for letter
// case may sit in either order.
inline std::pair<Texts, Texts> Folded(const Texts& texts) {
  Texts folded;
  for (std::string t : texts) {
    for (char& c : t) c = CaseFold::Fold(c);
    folded.push_back(t);
  }
  Texts exact = texts;
  std::sort(exact.begin(), exact.end());
  return {folded, exact};
}

}  // namespace gobbleroo::test
