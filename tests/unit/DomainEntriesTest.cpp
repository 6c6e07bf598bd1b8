#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "UrlListStoreFixture.h"
#include "core/lists/CaseFold.h"
#include "core/lists/DomainIndex.h"
#include "core/lists/EntryArena.h"
#include "core/lists/UrlTable.h"

namespace gobbleroo {
namespace {

using test::WriteFile;

// The form is http or https in any case, "*.", a name, and one closing slash. A port, a user part,
// a second star, a blank or an empty label makes it a plain entry. The domain comes back as
// written, "Ads.Example.com" with its capitals, so folding is left to the matching.
TEST(DomainIndexTest, OnlyTheDomainFormIsADomainEntry) {
  struct Case {
    const char* entry;
    const char* domain;  // null: a plain entry
  } cases[] = {
      {"http://*.example.com/", "example.com"},
      {"https://*.Ads.Example.com/", "Ads.Example.com"},
      {"HTTP://*.example.com/", "example.com"},
      {"http://*.localhost/", "localhost"},
      {"http://*.example.com", nullptr},
      {"http://*example.com/", nullptr},
      {"http://*.example.com/x", nullptr},
      {"http://*.example.com:80/", nullptr},
      {"http://*.user@example.com/", nullptr},
      {"http://*.ex*ample.com/", nullptr},
      {"http://*.exa mple.com/", nullptr},
      {"http://*./", nullptr},
      {"http://*..com/", nullptr},
      {"http://*.com./", nullptr},
      {"ftp://*.example.com/", nullptr},
      {"*.example.com", nullptr},
      {"http://example.com/", nullptr},
  };
  for (const Case& c : cases) {
    DomainIndex::Scheme scheme;
    std::string_view domain;
    EXPECT_EQ(DomainIndex::Parse(c.entry, scheme, domain), c.domain != nullptr) << c.entry;
    // After a refusal nothing is expected of the two output arguments, so they are not looked at.
    if (c.domain != nullptr) {
      EXPECT_EQ(domain, c.domain) << c.entry;
    }
  }
}

TEST(DomainIndexTest, HostOfAKey) {
  struct Case {
    const char* key;
    const char* host;  // null: no host
  } cases[] = {
      {"http://ads.example.com/", "ads.example.com"},
      {"https://ads.example.com:8443/", "ads.example.com"},
      {"http://user:pw@ads.example.com/", "ads.example.com"},
      {"http://example.com@evil.org/", "evil.org"},
      {"http://evil.org?.example.com/", "evil.org"},
      {"http://evil.org#.example.com/", "evil.org"},
      {"http://example.com./", "example.com"},
      {"http://example.com", "example.com"},
      {"http://[::1]:8080/", "[::1]"},
      {"http:///", nullptr},
      {"http://:80/", nullptr},
      {"about:blank", nullptr},
      {"file:///", nullptr},
  };
  for (const Case& c : cases) {
    DomainIndex::Scheme scheme;
    std::string_view host;
    EXPECT_EQ(DomainIndex::HostOf(c.key, scheme, host), c.host != nullptr) << c.key;
    if (c.host != nullptr) {
      EXPECT_EQ(host, c.host) << c.key;
    }
  }
}

class DomainEntriesTest : public test::UrlListStoreFixture {};

// A domain matches at a label boundary only: "badexample.com" ends in the same letters as
// example.com but has no dot before them. The port plays no part, and http and https entries are
// kept apart, so ads.net is covered for https alone.
TEST_F(DomainEntriesTest, ADomainEntryCoversTheDomainAndEveryHostUnderItForItsScheme) {
  // exact.org is a plain entry in the same file; it shows that a host below a name is covered only
  // when the entry has the star.
  WriteFile(lists + "/blockedurls.lst",
            "http://*.example.com/\r\nhttps://*.Ads.Net/\r\nhttp://exact.org/\r\n");
  store.LoadList(ListCategory::kBlocked);
  struct Case {
    const char* key;
    bool blocked;
  } cases[] = {
      {"http://example.com/", true},
      {"http://ads.example.com/", true},
      {"http://a.b.example.com:8080/", true},
      {"http://example.com:81/", true},
      {"http://example.com", true},
      {"http://example.com./", true},
      {"http://user:pw@ads.example.com/", true},
      {"http://*.example.com/", true},
      {"http://badexample.com/", false},
      {"http://example.com.evil.org/", false},
      {"http://example.com@evil.org/", false},
      {"http://evil.org?.example.com/", false},
      {"http://com/", false},
      {"https://example.com/", false},
      {"ftp://example.com/", false},
      {"https://x.ads.net/", true},
      {"https://ads.net/", true},
      {"http://ads.net/", false},
      {"http://exact.org/", true},
      {"http://sub.exact.org/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(store.IsBlockedURL(c.key), c.blocked) << c.key;
  // The items are in sorted order, not file order: the https entry is second in the file and last
  // here. It also keeps its capitals although matching ignores them.
  EXPECT_EQ(views[1].items,
            (test::Texts{"http://*.example.com/", "http://exact.org/", "https://*.Ads.Net/"}))
      << "the page shows the entries as they are";
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(DomainEntriesTest, TheThreeSavedListsHonourThemAndTheOthersDoNot) {
  const char* entry = "https://*.example.com/";
  const char* key = "https://www.example.com/";
  // The same entry goes into each category, so any difference in the answers below comes from the
  // category alone.
  for (ListCategory category : ListCategories::kAll) {
    store.AddURL(entry, category);
  }
  EXPECT_TRUE(store.IsAllowedURL(key));
  EXPECT_TRUE(store.IsBlockedURL(key));
  EXPECT_TRUE(store.IsNotifyURL(key));
  EXPECT_FALSE(store.IsNewURL(key));
  EXPECT_FALSE(store.IsOverrideURL(key));
  EXPECT_TRUE(store.IsNewURL(entry)) << "there it is plain text";
}

TEST_F(DomainEntriesTest, ARemovedDomainEntryStopsMatching) {
  store.AddURL("http://*.example.com/", ListCategory::kAllowed);
  store.AddURL("http://*.other.com/", ListCategory::kAllowed);
  // The second entry stays in to show that removal takes out one entry and not the whole index.
  store.RemoveURL("http://*.example.com/", ListCategory::kAllowed);
  EXPECT_FALSE(store.IsAllowedURL("http://www.example.com/"));
  EXPECT_TRUE(store.IsAllowedURL("http://www.other.com/"));
}

// Removing most of a table moves the rest to new memory: their domain entries must come along.
TEST(DomainTableTest, DomainEntriesLeftAfterMostAreRemovedStillMatch) {
  UrlTable table(1000, true);
  std::vector<std::string> entries, doomed;
  for (int i = 0; i < 100; ++i) entries.push_back("http://*.d" + std::to_string(i) + ".com/");
  // The views point into entries, which stays unchanged until the end of the test.
  table.AppendMany(std::vector<std::string_view>(entries.begin(), entries.end()));
  // Entries 0 to 9 stay and the other 90 go, which is enough to set off the move to new memory.
  doomed.assign(entries.begin() + 10, entries.end());
  table.RemoveAny(std::vector<std::string_view>(doomed.begin(), doomed.end()));
  ASSERT_EQ(table.Count(), 10u);
  EXPECT_TRUE(table.Matches("http://www.d3.com/"));
  EXPECT_TRUE(table.ContainsExact("http://*.d3.com/"));
  // d30 was among the removed ones, so a match here would mean that the index still holds an entry
  // the table has dropped.
  EXPECT_FALSE(table.Matches("http://www.d30.com/"));
}

TEST_F(DomainEntriesTest, HostsOfManyLabelsAreMatchedAtAnyDepth) {
  std::string deep = "example.com";
  // Each round puts a label in front, giving l79.l78 and so on down to l0.example.com, 82 labels
  // in all.
  for (int i = 0; i < 80; ++i) deep = "l" + std::to_string(i) + "." + deep;
  store.AddURL("http://*.localhost/", ListCategory::kBlocked);
  // The tail from l70 on is an entry of its own, so there is one in the middle of the deep name as
  // well as one for the whole name.
  store.AddURL("http://*." + deep.substr(deep.find("l70.")) + "/", ListCategory::kBlocked);
  store.AddURL("http://*." + deep + "/", ListCategory::kBlocked);
  EXPECT_TRUE(store.IsBlockedURL("http://a.b.localhost/"));
  EXPECT_TRUE(store.IsBlockedURL("http://" + deep + "/"));
  EXPECT_TRUE(store.IsBlockedURL("http://x." + deep.substr(deep.find("l70.")) + "/"));
  // This host lies one level above the l70 entry and no shorter tail was added, so nothing may
  // cover it.
  EXPECT_FALSE(store.IsBlockedURL("http://x." + deep.substr(deep.find("l69.")) + "/"));
}

// The index against a scan of every entry, through many insertions and erasures that make long
// probe chains (the backward-shift deletion must keep every chain whole).
TEST(DomainIndexTest, MatchesAScanOverRandomInsertionsAndErasures) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  const char* labels[] = {"a", "b", "ads", "x", "Cdn", "net"};
  // Gives 1 to maxLabels labels: one at the start and up to maxLabels - 1 more. With just six
  // labels to choose from, hits and repeated names are frequent, and "Cdn" makes sure that folding
  // is needed.
  const auto host = [&](int maxLabels) {
    std::string h = labels[rng() % 6];
    for (int n = static_cast<int>(rng() % maxLabels); n > 0; --n)
      h += "." + std::string(labels[rng() % 6]);
    return h;
  };
  // The reference answer: each entry is parsed again and compared as text, with no index involved.
  const auto scan = [](const std::vector<const UrlEntry*>& entries, const std::string& key) {
    DomainIndex::Scheme keyScheme;
    std::string_view keyHost;
    if (!DomainIndex::HostOf(key, keyScheme, keyHost)) return false;
    std::string folded(keyHost);
    for (char& c : folded) c = CaseFold::Fold(c);
    for (const auto& e : entries) {
      DomainIndex::Scheme scheme;
      std::string_view domain;
      if (!DomainIndex::Parse(e->Text(), scheme, domain) || scheme != keyScheme) continue;
      std::string d(domain);
      for (char& c : d) c = CaseFold::Fold(c);
      // Either the names are equal, or the key's host ends in the domain with a dot just before
      // it. For "x.ads.net" and "ads.net" the tail starts at 9 - 7 = 2, and the character at 1
      // must be the dot.
      if (folded == d ||
          (folded.size() > d.size() && folded.compare(folded.size() - d.size(), d.size(), d) == 0 &&
           folded[folded.size() - d.size() - 1] == '.')) {
        return true;
      }
    }
    return false;
  };
  DomainIndex index;
  EntryArena arena;
  std::vector<const UrlEntry*> entries;
  for (int step = 0; step < 4000; ++step) {
    // Two steps in three insert, so the index grows by about one entry every three steps while
    // erasures keep going on in between.
    if (entries.empty() || rng() % 3 != 0) {
      const char* scheme = rng() % 2 ? "http://" : "https://";
      entries.push_back(arena.Make(scheme + std::string("*.") + host(3) + "/"));
      index.Insert(entries.back());
    } else {
      const std::size_t i = rng() % entries.size();
      index.Erase(entries[i]);
      entries.erase(entries.begin() + static_cast<long>(i));
    }
    // The same text can be inserted more than once; the size must then count every copy, and an
    // erasure must take away just one.
    ASSERT_EQ(index.Size(), entries.size());
    // The scan is slow, so the answers are compared on every hundredth step only; the size is
    // checked on each one.
    if (step % 100 != 0) continue;
    for (int k = 0; k < 100; ++k) {
      // Keys have up to five labels and entries up to three, so many keys lie below a domain and
      // are not equal to it.
      const std::string key = (rng() % 2 ? "http://" : "https://") + host(5) + "/";
      ASSERT_EQ(index.Matches(key), scan(entries, key)) << key << " at step " << step;
    }
  }
  // Most entries go: the filter is filled anew on the way and must still know the rest.
  while (entries.size() > 20) {
    index.Erase(entries.back());
    entries.pop_back();
  }
  // Each entry still held is asked for through a host under it, so one that was lost in the
  // erasures shows up by name.
  for (const auto& e : entries) {
    DomainIndex::Scheme scheme;
    std::string_view domain;
    ASSERT_TRUE(DomainIndex::Parse(e->Text(), scheme, domain));
    const std::string key =
        (scheme == DomainIndex::Scheme::kHttp ? "http://www." : "https://www.") +
        std::string(domain) + "/";
    EXPECT_TRUE(index.Matches(key)) << key;
  }
}

}  // namespace
}  // namespace gobbleroo
