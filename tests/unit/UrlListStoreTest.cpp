/*
 * Exercises UrlListStore through its table, its list files, its views and its error reports, which
 * the fixture sets up over a fresh folder. An addition appends to the file and inserts into the
 * sorted table, a removal rewrites the file, and a load fills the table from it; the tests then
 * compare these places with each other. Failures are provoked on the real file system and
 * recognised by the location numbers in the reporter. At the end a plain model runs the same
 * random operations beside the store.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>

#include "UrlListStoreFixture.h"

namespace gobbleroo {
namespace {

using test::Folded;
using test::ReadFile;
using test::Texts;
using test::WriteFile;

class UrlListStoreTest : public test::UrlListStoreFixture {};

// Sorting ignores letter case, which puts B between a and c; by byte value it would come first.
// The file keeps the order of adding, so the two orders differ on purpose.
TEST_F(UrlListStoreTest, AddURLAppendsToTheFileKeepsTheTableSortedAndRefreshesTheView) {
  store.AddURL("http://c.com/", ListCategory::kBlocked);
  store.AddURL("http://a.com/", ListCategory::kBlocked);
  store.AddURL("http://B.com/", ListCategory::kBlocked);
  EXPECT_EQ(Entries(ListCategory::kBlocked),
            (Texts{"http://a.com/", "http://B.com/", "http://c.com/"}));
  EXPECT_EQ(File("blockedurls.lst"), "http://c.com/\r\nhttp://a.com/\r\nhttp://B.com/\r\n");
  EXPECT_EQ(views[1].items, Entries(ListCategory::kBlocked));
  EXPECT_EQ(views[1].refills, 3);
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(UrlListStoreTest, AddURLComparesExactly) {
  store.AddURL("http://a.com/", ListCategory::kAllowed);
  store.AddURL("http://a.com/", ListCategory::kAllowed);
  // Sorting and lookups ignore letter case but the check for duplicates does not, so this is a
  // second entry. The empty address after it is dropped, which leaves 2.
  store.AddURL("http://A.com/", ListCategory::kAllowed);
  store.AddURL("", ListCategory::kAllowed);
  EXPECT_EQ(store.Table(ListCategory::kAllowed).Count(), 2u);
  EXPECT_EQ(File("allowedurls.lst"), "http://a.com/\r\nhttp://A.com/\r\n");
  EXPECT_EQ(views[0].refills, 2) << "a duplicate changes nothing";
}

TEST_F(UrlListStoreTest, NewAndOverrideHaveNoFile) {
  store.AddURL("http://b.com/", ListCategory::kNew);
  store.AddURL("http://a.com/", ListCategory::kNew);
  store.AddURL("http://z.com/", ListCategory::kOverride);
  store.AddURL("http://y.com/", ListCategory::kOverride);
  EXPECT_EQ(Entries(ListCategory::kNew), (Texts{"http://a.com/", "http://b.com/"}));
  EXPECT_EQ(views[3].items, Entries(ListCategory::kNew));
  // The other lists are sorted; here z stays before y because it was added first.
  EXPECT_EQ(Entries(ListCategory::kOverride), (Texts{"http://z.com/", "http://y.com/"}))
      << "OVERRIDE keeps insertion order";
  EXPECT_FALSE(test::FileExists(lists + "/new.lst"));
}

// The lists are passed as ListCategory; their names are texts, read back exactly or in any case.
TEST(ListCategoriesTest, CategoryNames) {
  for (ListCategory category : ListCategories::kAll) {
    const std::string name = ListCategories::Name(category);
    EXPECT_EQ(ListCategories::FromExact(name), category) << name;
    std::string lower = name;
    // The shift by 'a' - 'A' is right for capital letters alone, so this relies on the names
    // consisting of nothing else.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(ListCategories::FromExact(lower), std::nullopt) << "the exact name only: " << lower;
    EXPECT_EQ(ListCategories::FromAnyCase(lower), category) << lower;
  }
  EXPECT_EQ(ListCategories::FromExact("Blocked"), std::nullopt);
  EXPECT_EQ(ListCategories::FromAnyCase("Blocked"), ListCategory::kBlocked);
  for (const char* nonsense : {"UNKNOWN", "nonsense", ""}) {
    EXPECT_EQ(ListCategories::FromExact(nonsense), std::nullopt) << nonsense;
    EXPECT_EQ(ListCategories::FromAnyCase(nonsense), std::nullopt) << nonsense;
  }
  EXPECT_STREQ(ListCategories::Name(ListCategory::kNotify), "NOTIFY");
}

TEST_F(UrlListStoreTest, LookupsMatchTheEntryOrTheEntryWithoutItsLastCharacter) {
  WriteFile(lists + "/blockedurls.lst", "http://a.com/\r\nhttp://b.com\r\nHTTP://C.COM/\r\nx\r\n");
  store.LoadList(ListCategory::kBlocked);
  struct Case {
    const char* key;
    bool found;
  } cases[] = {
      {"http://a.com/", true},
      {"http://a.com", true},
      {"http://a.co", false},
      {"http://b.com", true},
      {"http://b.co", true},
      {"http://b.com/", false},
      // Keys are lower case: an entry a person wrote in capitals matches them all the same.
      {"http://c.com/", true},
      {"HTTP://C.COM/", true},
      {"http://c.com", true},
      {"", true},  // "x" minus its last char
      {"http://a.com//", false},
  };
  for (const Case& c : cases) EXPECT_EQ(store.IsBlockedURL(c.key), c.found) << c.key;
  EXPECT_FALSE(store.IsAllowedURL("http://a.com/"));
  // The empty key was found on BLOCKED thanks to the entry x; a list without a one-character entry
  // does not match it.
  EXPECT_FALSE(store.IsAllowedURL(""));
  EXPECT_FALSE(store.IsNotifyURL("http://a.com/"));
  EXPECT_FALSE(store.IsNewURL("http://a.com/"));
}

// The table has 5000 slots, and the empty key is found as long as one of them is free. Nothing is
// shortened here: the address without its final slash is not found.
TEST_F(UrlListStoreTest, OverrideLookupIsExactAndTheEmptyKeyMatchesAFreeSlot) {
  store.AddURL("http://a.com/", ListCategory::kOverride);
  EXPECT_TRUE(store.IsOverrideURL("http://a.com/"));
  EXPECT_FALSE(store.IsOverrideURL("http://a.com"));
  EXPECT_TRUE(store.IsOverrideURL(""));
  // Starting at 1 counts the address added above, so these 4999 fill the table exactly.
  for (int i = 1; i < 5000; ++i)
    store.AddURL("http://h" + std::to_string(i) + "/", ListCategory::kOverride);
  EXPECT_EQ(store.Table(ListCategory::kOverride).Count(), 5000u) << "the last slot is usable";
  EXPECT_FALSE(store.IsOverrideURL("")) << "no free slot left";
  store.AddURL("http://one-too-many/", ListCategory::kOverride);
  EXPECT_FALSE(store.IsOverrideURL("http://one-too-many/")) << "a full table ignores additions";
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(UrlListStoreTest, RemoveURLOnAFileBackedListChangesFileTableAndViewAtOnce) {
  for (const char* url : {"http://b.com/", "http://a.com/", "http://c.com/"}) {
    store.AddURL(url, ListCategory::kNotify);
  }
  store.Ticks(ListCategory::kNotify).Set(0, true);
  store.RemoveURL("http://b.com/", ListCategory::kNotify);
  // The file held b, a, c in the order of adding. A removal writes the whole file anew from the
  // sorted table, so the order changes to a, c.
  EXPECT_EQ(File("notifyurls.lst"), "http://a.com/\r\nhttp://c.com/\r\n") << "in table order";
  EXPECT_FALSE(store.IsNotifyURL("http://b.com/"));
  EXPECT_EQ(views[2].items, (Texts{"http://a.com/", "http://c.com/"}));
  EXPECT_TRUE(views[2].Current());
  EXPECT_FALSE(store.Ticks(ListCategory::kNotify).Ticked(0)) << "the rows are new";
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(UrlListStoreTest, RemoveURLOnNewRemovesAtOnceAndKeepsTheOrder) {
  for (const char* url : {"http://b.com/", "http://a.com/", "http://c.com/"})
    store.AddURL(url, ListCategory::kNew);
  // Taken after the additions, which refilled the view themselves; the removal adds one refill and
  // the removal of an unknown address none.
  const int refills = views[3].refills;
  store.RemoveURL("http://b.com/", ListCategory::kNew);
  EXPECT_EQ(Entries(ListCategory::kNew), (Texts{"http://a.com/", "http://c.com/"}));
  EXPECT_FALSE(store.IsNewURL("http://b.com/"));
  EXPECT_TRUE(views[3].Current()) << "the view must not read a changed table";
  EXPECT_EQ(views[3].items, Entries(ListCategory::kNew));
  store.RemoveURL("http://missing/", ListCategory::kNew);
  EXPECT_EQ(views[3].refills, refills + 1) << "nothing removed, nothing refilled";
}

TEST_F(UrlListStoreTest, LoadListReadsFieldsSortsKeepsDuplicatesAndCreatesMissingFiles) {
  // Commas and line ends both separate fields, quotes are stripped and the empty line gives no
  // entry, which makes four: c, b, a and b again.
  WriteFile(lists + "/allowedurls.lst", "c.com,b.com\r\n\"a.com\"\r\nb.com\r\n\r\n");
  store.LoadList(ListCategory::kAllowed);
  // No file exists for NOTIFY yet. Loading creates it empty and treats that as normal, without a
  // report.
  store.LoadList(ListCategory::kNotify);
  EXPECT_EQ(Entries(ListCategory::kAllowed), (Texts{"a.com", "b.com", "b.com", "c.com"}));
  EXPECT_EQ(views[0].items, Entries(ListCategory::kAllowed));
  EXPECT_TRUE(test::FileExists(lists + "/notifyurls.lst"));
  EXPECT_EQ(File("notifyurls.lst"), "");
  EXPECT_EQ(File("allowedurls.lst"), "c.com,b.com\r\n\"a.com\"\r\nb.com\r\n\r\n") << "unchanged";
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(UrlListStoreTest, ListsStopAtTheirCapacityAndLoadingLeavesTheFileAlone) {
  struct Case {
    const char* file;
    ListCategory which;
    std::size_t capacity;
  } cases[] = {
      {"allowedurls.lst", ListCategory::kAllowed, 100000},
      {"blockedurls.lst", ListCategory::kBlocked, 300000},
      {"notifyurls.lst", ListCategory::kNotify, 200000},
  };
  const auto host = [](std::size_t i) { return "http://host" + std::to_string(i) + ".example/"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string content;
    // Ten entries more than the list can take; the reports checked at the end must give this
    // number.
    for (std::size_t i = 0; i < c.capacity + 10; ++i) content += host(i) + "\r\n";
    WriteFile(lists + "/" + c.file, content);
    store.LoadList(c.which);
    const UrlTable& table = store.Table(c.which);
    EXPECT_EQ(table.Count(), c.capacity);
    // The entries are kept in file order until the table is full, so the one at index capacity - 1
    // is the last to get in and the next one is left out.
    EXPECT_TRUE(table.ContainsExact(host(c.capacity - 1))) << "the last slot is usable";
    EXPECT_FALSE(table.ContainsExact(host(c.capacity)));
    EXPECT_TRUE(File(c.file) == content) << "loading changed the file";
    // A full list must refuse the address before appending, or the file would grow by a line the
    // table does not hold.
    store.AddURL("http://extra/", c.which);
    EXPECT_FALSE(table.ContainsExact("http://extra/")) << "full: silently ignored";
    EXPECT_TRUE(File(c.file) == content) << "a full list's file changed";
  }
  // NEW fills by additions only (in order, so each lands at the end).
  store.SetListView(ListCategory::kNew, nullptr);
  char key[32];
  // Running up to and including 50000 makes 50001 additions, one more than NEW takes, so n049999
  // is the last to fit and n050000 is dropped.
  for (int i = 0; i <= 50000; ++i) {
    // Padding to six digits makes the order by text the same as the order by number.
    std::snprintf(key, sizeof key, "http://n%06d/", i);
    store.AddURL(key, ListCategory::kNew);
  }
  EXPECT_EQ(store.Table(ListCategory::kNew).Count(), 50000u);
  EXPECT_TRUE(store.IsNewURL("http://n049999/"));
  EXPECT_FALSE(store.IsNewURL("http://n050000/"));
  // Each load said how many entries it left in the file.
  ASSERT_EQ(reporter.Locations(), (std::vector<int>{179, 179, 179}));
  for (const auto& report : reporter.reports) {
    EXPECT_NE(report.description.find("10 entries of "), std::string::npos) << report.description;
  }
}

// Rewriting the file from the table alone would drop the entries that did not fit. The removal has
// to carry them over, and must look for the removed text among them as well.
TEST_F(UrlListStoreTest, ARemovalFromAnOverfullListKeepsTheEntriesTheLoadLeftInTheFile) {
  const std::size_t capacity = 100000;
  const auto host = [](std::size_t i) { return "http://host" + std::to_string(i) + ".example/"; };
  std::string content;
  for (std::size_t i = 0; i < capacity + 500; ++i) content += host(i) + "\r\n";
  // The last one beyond the capacity is one of the texts removed, and one needs quoting.
  content += "\"http://a,b/\"\r\nhttp://gone/\r\n";
  WriteFile(lists + "/allowedurls.lst", content);
  store.LoadList(ListCategory::kAllowed);
  EXPECT_EQ(store.OverCapacity(ListCategory::kAllowed), 502u);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{179});

  store.Ticks(ListCategory::kAllowed).Set(0, true);
  // A copy of the text, needed because another entry is in row 0 after the delete.
  const std::string first(store.Table(ListCategory::kAllowed).At(0));
  store.DeleteTicked(ListCategory::kAllowed);
  // This address is beyond the capacity and so not in the table; the removal has to find it in the
  // file.
  store.RemoveURL("http://gone/", ListCategory::kAllowed);
  const std::string file = File("allowedurls.lst");
  EXPECT_EQ(file.find(first), std::string::npos);
  EXPECT_EQ(file.find("http://gone/"), std::string::npos);
  // The address contains a comma, so it must be written back with its quotes or the next load
  // would split it in two.
  EXPECT_NE(file.find("\"http://a,b/\"\r\n"), std::string::npos);
  // Every other entry is still in the file: 100 502 lines less the two removed.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), static_cast<long>(capacity + 500));
  EXPECT_NE(file.find(host(capacity + 499)), std::string::npos);
  // The reload moved one of them into the table and did not report the rest again.
  EXPECT_EQ(store.Table(ListCategory::kAllowed).Count(), capacity);
  EXPECT_EQ(store.OverCapacity(ListCategory::kAllowed), 500u);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{179});
}

TEST_F(UrlListStoreTest, OddFilesLoadWithoutLoss) {
  const std::string big(1 << 20, 'x');
  WriteFile(lists + "/blockedurls.lst",
            std::string("a\0b\r\n", 5) + "\xff\xfe\x01\r\n" + big + "\r\nc\rd\re");
  store.LoadList(ListCategory::kBlocked);
  EXPECT_EQ(store.Table(ListCategory::kBlocked).Count(), 6u);
  EXPECT_TRUE(store.IsBlockedURL(std::string("a\0b", 3)));
  EXPECT_TRUE(store.IsBlockedURL(big));
  EXPECT_TRUE(store.IsBlockedURL("e"));
  EXPECT_TRUE(store.IsBlockedURL("\xff\xfe\x01"));
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(UrlListStoreTest, AListFileDeletedWhileRunningIsRecreatedByTheNextAddition) {
  WriteFile(lists + "/allowedurls.lst", "http://a.com/\r\n");
  store.LoadList(ListCategory::kAllowed);
  ::unlink((lists + "/allowedurls.lst").c_str());
  // An addition appends just its own line, so the new file holds b alone while the table still has
  // a from the earlier load.
  store.AddURL("http://b.com/", ListCategory::kAllowed);
  EXPECT_EQ(File("allowedurls.lst"), "http://b.com/\r\n");
  EXPECT_EQ(Entries(ListCategory::kAllowed), (Texts{"http://a.com/", "http://b.com/"}));
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(UrlListStoreTest, AMissingListsFolderIsReportedAndNothingIsLost) {
  store.AddURL("http://n.com/", ListCategory::kNew);
  ::rmdir(lists.c_str());
  store.LoadList(ListCategory::kAllowed);
  store.AddURL("http://a.com/", ListCategory::kAllowed);
  store.RemoveURL("http://a.com/", ListCategory::kAllowed);
  // NEW has no file, so this addition works without the folder and causes no report.
  store.AddURL("http://m.com/", ListCategory::kNew);
  // The load, the addition and the removal report one error apiece: 179, 178 and 181. The removal
  // does so although the address never reached the table.
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{179, 178, 181}));
  EXPECT_EQ(reporter.reports[0].number, 53);
  EXPECT_EQ(store.Table(ListCategory::kAllowed).Count(), 0u) << "a failed append adds nothing";
  EXPECT_EQ(Entries(ListCategory::kNew), (Texts{"http://m.com/", "http://n.com/"}));
}

TEST_F(UrlListStoreTest, APlainFileNamedListsIsReportedByEachOperation) {
  ::rmdir(lists.c_str());
  WriteFile(lists, "a file");
  store.LoadList(ListCategory::kBlocked);
  // The two operations fail at different places, 179 for the load and 178 for the addition, and
  // neither may replace the plain file in its way.
  store.AddURL("http://a.com/", ListCategory::kBlocked);
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{179, 178}));
  EXPECT_EQ(reporter.reports[0].number, 76);
  EXPECT_EQ(ReadFile(lists), "a file");
}

TEST_F(UrlListStoreTest, AReadOnlyListsFolderRefusesChangesButKeepsTheLists) {
  WriteFile(lists + "/blockedurls.lst", "http://a.com/\r\nhttp://b.com/\r\n");
  store.LoadList(ListCategory::kBlocked);
  ::chmod((lists + "/blockedurls.lst").c_str(), 0);
  ::chmod(lists.c_str(), 0555);
  // File permissions do not stop root, so the calls run without its rights. The callback returns
  // what is to be checked as one text: a location for each of the four failed calls in turn, then
  // the number of entries still on BLOCKED.
  const std::string result = test::RunUnprivileged([&] {
    store.AddURL("http://c.com/", ListCategory::kBlocked);
    store.RemoveURL("http://a.com/", ListCategory::kBlocked);
    store.LoadList(ListCategory::kNotify);   // its file is missing and cannot be created
    store.LoadList(ListCategory::kBlocked);  // a reload that cannot open the file keeps the list
    std::string out;
    for (const auto& r : reporter.reports) out += std::to_string(r.location) + " ";
    out += std::to_string(store.Table(ListCategory::kBlocked).Count());
    return out;
  });
  EXPECT_EQ(result, "178 181 179 179 2");
  EXPECT_EQ(File("blockedurls.lst"), "http://a.com/\r\nhttp://b.com/\r\n");
}

TEST_F(UrlListStoreTest, DiskFullLeavesFileAndTableAsTheyWere) {
  const std::string old = "http://a.com/\r\nhttp://b.com/\r\n";
  WriteFile(lists + "/blockedurls.lst", old);
  store.LoadList(ListCategory::kBlocked);
  // The old file is 30 bytes and the limit 33, so the 15 bytes of the new line break off after 3.
  // Those 3 have to be taken off again for the file to equal the old text.
  test::WithFileSizeLimit(static_cast<long>(old.size()) + 3,
                          [&] { store.AddURL("http://c.com/", ListCategory::kBlocked); });
  // The rewritten file would need 15 bytes and gets 4. The old file must survive this, so it
  // cannot be cut short before the new content is complete.
  test::WithFileSizeLimit(4, [&] { store.RemoveURL("http://a.com/", ListCategory::kBlocked); });
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{178, 181}));
  EXPECT_EQ(reporter.reports[0].number, 61);
  EXPECT_EQ(File("blockedurls.lst"), old);
  EXPECT_EQ(Entries(ListCategory::kBlocked), (Texts{"http://a.com/", "http://b.com/"}));
}

TEST_F(UrlListStoreTest, AFailingViewIsReportedWhileTheEntryStaysStoredAndWritten) {
  store.AddURL("http://a.com/", ListCategory::kBlocked);
  // From here on the view fails when it is refilled. That happens after the entry is in the file
  // and in the table, so just the refill is lost and reported as 180.
  views[1].fail = true;
  store.AddURL("http://b.com/", ListCategory::kBlocked);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{180});
  EXPECT_TRUE(store.IsBlockedURL("http://b.com/"));
  EXPECT_EQ(File("blockedurls.lst"), "http://a.com/\r\nhttp://b.com/\r\n");
  EXPECT_FALSE(views[1].Current()) << "the table's version tells the view to fill itself again";
}

TEST_F(UrlListStoreTest, AReloadThatFailsAfterEmptyingTheTableRefillsTheView) {
  WriteFile(lists + "/blockedurls.lst", "http://a.com/\r\nhttp://b.com/\r\n");
  store.LoadList(ListCategory::kBlocked);
  // A folder in the file's place opens but cannot be read.
  ::unlink((lists + "/blockedurls.lst").c_str());
  ::mkdir((lists + "/blockedurls.lst").c_str(), 0755);
  store.LoadList(ListCategory::kBlocked);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{179});
  // A file that cannot be opened leaves the old list in place; this one opened, so the table was
  // emptied before the reading failed.
  EXPECT_EQ(store.Table(ListCategory::kBlocked).Count(), 0u) << "what was read so far: nothing";
  EXPECT_TRUE(views[1].Current());
  EXPECT_TRUE(views[1].items.empty());

  // A removal now would rewrite the file from the part read: it is refused until a load reads
  // the file whole.
  ::rmdir((lists + "/blockedurls.lst").c_str());
  WriteFile(lists + "/blockedurls.lst", "http://a.com/\r\nhttp://b.com/\r\n");
  store.RemoveURL("http://a.com/", ListCategory::kBlocked);
  // The file is whole again, but the store still goes by its last load, which was incomplete; the
  // removal is refused with 181 and the file stays as it is.
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{179, 181}));
  EXPECT_EQ(File("blockedurls.lst"), "http://a.com/\r\nhttp://b.com/\r\n");
  // A complete load lifts the refusal, and the same removal then goes through without a new
  // report.
  store.LoadList(ListCategory::kBlocked);
  store.RemoveURL("http://a.com/", ListCategory::kBlocked);
  EXPECT_EQ(File("blockedurls.lst"), "http://b.com/\r\n");
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{179, 181}));
}

// The store against a literal model: packed slot tables scanned from slot 1, a full re-sort per
// addition. Results must be the same; entries equal but for letter case may sit in either order,
// and the lookups take them alike.
class LiteralModel {
 public:
  // Follows the store's rules for an addition: an exact duplicate, an empty address or a full
  // table leaves things as they are. sort is false for OVERRIDE, which keeps the order of adding.
  void Add(const std::string& url, std::vector<std::string>& table, std::size_t capacity,
           bool sort) {
    for (const auto& e : table) {
      if (e == url) return;
    }
    if (url.empty() || table.size() >= capacity) return;
    table.push_back(url);
    if (sort) std::stable_sort(table.begin(), table.end(), CaseFold::Less);
  }
  // Letters in any case.
  static bool Lookup(const std::vector<std::string>& table, const std::string& key) {
    const auto same = [](const std::string& a, const std::string& b) {
      return a.size() == b.size() && CaseFold::Compare(a, b) == 0;
    };
    for (const auto& e : table) {
      // The entry counts as found whole or less its last character. The check for an empty entry
      // keeps size() - 1 from wrapping around.
      if (same(e, key) || (!e.empty() && same(e.substr(0, e.size() - 1), key))) return true;
    }
    return false;
  }
  static void Remove(std::vector<std::string>& table, const std::string& url) {
    // Takes out entries equal byte for byte, so A.com stays when a.com is removed, unlike in
    // Lookup, where the two are alike.
    table.erase(std::remove(table.begin(), table.end(), url), table.end());
  }
  std::vector<std::string> blocked, fresh, override_;
};

TEST_F(UrlListStoreTest, MatchesTheLiteralModelOverRandomOperations) {
  std::mt19937 rng(12345);
  std::vector<std::string> universe;
  // Hosts differing in case or by one trailing character, each with and without the slash, give
  // many near misses for the rule of the last character. With x this makes 17 addresses, few
  // enough that duplicates and removals of present entries come up often.
  for (const char* host : {"a.com", "A.com", "b.net", "B.NET", "ads.x", "ads.x.", "c", "C"}) {
    universe.push_back(std::string("http://") + host + "/");
    universe.push_back(std::string("http://") + host);
  }
  universe.push_back("x");
  LiteralModel model;
  for (int step = 0; step < 3000; ++step) {
    const std::string& url = universe[rng() % universe.size()];
    // BLOCKED gets two of the seven draws for additions and one for removals, so it tends to stay
    // filled; NEW and OVERRIDE get one of each.
    switch (rng() % 7) {
      case 0:
      case 1:
        store.AddURL(url, ListCategory::kBlocked);
        model.Add(url, model.blocked, 300000, true);
        break;
      case 2:
        store.RemoveURL(url, ListCategory::kBlocked);
        LiteralModel::Remove(model.blocked, url);
        break;
      case 3:
        store.AddURL(url, ListCategory::kNew);
        model.Add(url, model.fresh, 50000, true);
        break;
      case 4:
        store.RemoveURL(url, ListCategory::kNew);
        LiteralModel::Remove(model.fresh, url);
        break;
      case 5:
        store.AddURL(url, ListCategory::kOverride);
        model.Add(url, model.override_, 5000, false);
        break;
      default:
        store.RemoveURL(url, ListCategory::kOverride);
        LiteralModel::Remove(model.override_, url);
        break;
    }
    // Entries such as A.com and a.com sort as equal, and the store may place them differently from
    // the model's stable sort. Folded compares the order without regard to case and then the exact
    // texts as a sorted set.
    ASSERT_EQ(Folded(Entries(ListCategory::kBlocked)), Folded(model.blocked)) << step;
    ASSERT_EQ(Folded(Entries(ListCategory::kNew)), Folded(model.fresh)) << step;
    // OVERRIDE is not sorted, so its order is fully determined and is compared directly, after
    // removals too.
    ASSERT_EQ(Entries(ListCategory::kOverride), model.override_) << step;
    // Looking up all addresses after each step also tests those that are absent, and catches an
    // index that no longer agrees with the table.
    for (const std::string& key : universe) {
      ASSERT_EQ(store.IsBlockedURL(key), LiteralModel::Lookup(model.blocked, key)) << key;
      ASSERT_EQ(store.IsNewURL(key), LiteralModel::Lookup(model.fresh, key)) << key;
      // Lookup does not fit here, since OVERRIDE compares exactly, in letter case and in length.
      ASSERT_EQ(store.IsOverrideURL(key), std::find(model.override_.begin(), model.override_.end(),
                                                    key) != model.override_.end())
          << key;
    }
  }
  EXPECT_TRUE(reporter.reports.empty());
}

}  // namespace
}  // namespace gobbleroo
