/*
 * Checks that adding many addresses at once ends in the same table and file as adding them singly,
 * with one refill of the view, and that a failed write leaves both untouched. The first test fills
 * two stores from identical files and uses the one fed by AddURL as the yardstick. views[0]
 * belongs to the allowed list and views[1] to the blocked one.
 */
#include <gtest/gtest.h>

#include "UrlListStoreFixture.h"

namespace gobbleroo {
namespace {

using test::Folded;
using test::Texts;
using test::WriteFile;

class AddBatchTest : public test::UrlListStoreFixture {
 protected:
  std::string Key(int i) const { return "http://host" + std::to_string(i) + ".example/"; }
};

// The same additions one AddURL at a time, in a second store with a folder of its own.
TEST_F(AddBatchTest, EndsAsAddingOneByOneWithOneAppendAndOneRefill) {
  test::TempDir otherDir;
  const std::string otherLists = otherDir / "lists";
  ::mkdir(otherLists.c_str(), 0755);
  UrlListStore other(reporter, otherLists);
  // Nearly full, with a hand-edited last line, and not sorted.
  std::string content;
  // 99990 keys and the wildcard make 99991 entries, which leaves room for 9 below the limit of
  // 100000.
  for (int i = 99990; i > 0; --i) content += Key(i) + "\r\n";
  // This line has no line end, so an addition written straight after it would run two addresses
  // together.
  content += "http://*.listed.example/";
  WriteFile(lists + "/allowedurls.lst", content);
  WriteFile(otherLists + "/allowedurls.lst", content);
  store.LoadList(ListCategory::kAllowed);
  other.LoadList(ListCategory::kAllowed);
  const int refills = views[0].refills;

  Texts batch = {"http://*.listed.example/",
                 "http://b.example/",
                 "http://a.example/",
                 "http://b.example/",
                 Key(5),
                 "",
                 "http://A.example/"};
  for (int i = 0; i < 12; ++i) batch.push_back("http://more" + std::to_string(i) + ".example/");
  batch.push_back("http://a.example/");
  for (const std::string& text : batch) other.AddURL(text, ListCategory::kAllowed);
  const auto counts = store.AddBatch(ListCategory::kAllowed, batch);

  // Of the batch, b, a and the first 7 "more" addresses fill the 9 places. The wildcard, the
  // second b, Key(5) and the capital A are the 4 already listed. The other 5 "more" addresses and
  // the final a make 6 over capacity, so a repeat met once the list is full counts as over
  // capacity. The empty text is counted nowhere.
  EXPECT_EQ(counts.added, 9u) << "room for 9 more";
  EXPECT_EQ(counts.alreadyListed, 4u) << "listed before, or earlier in the batch";
  EXPECT_EQ(counts.overCapacity, 6u);
  EXPECT_EQ(Entries(ListCategory::kAllowed).size(), 100000u);
  EXPECT_EQ(Folded(Entries(ListCategory::kAllowed)), [&] {
    Texts t;
    for (std::size_t i = 0; i < other.Table(ListCategory::kAllowed).Count(); ++i) {
      t.emplace_back(other.Table(ListCategory::kAllowed).At(i));
    }
    return Folded(t);
  }());
  // The files hold about 2.7 MB each; EXPECT_TRUE keeps them out of the failure message.
  EXPECT_TRUE(File("allowedurls.lst") == test::ReadFile(otherLists + "/allowedurls.lst"));
  EXPECT_EQ(views[0].refills, refills + 1);
  EXPECT_TRUE(views[0].Current());
  EXPECT_TRUE(store.IsAllowedURL("http://x.listed.example/"));
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(AddBatchTest, NothingNewWritesNothingAndAFailedAppendAddsNothing) {
  store.AddURL("http://a.example/", ListCategory::kBlocked);
  const std::string before = File("blockedurls.lst");
  const int refills = views[1].refills;
  auto counts = store.AddBatch(ListCategory::kBlocked, {"http://a.example/", ""});
  EXPECT_EQ(counts.added + counts.overCapacity, 0u);
  EXPECT_EQ(counts.alreadyListed, 1u);
  EXPECT_FALSE(counts.failed);
  EXPECT_EQ(views[1].refills, refills);

  // Five bytes are less than one entry, so the append can begin but not finish; the file must
  // still come back exactly as it was.
  test::WithFileSizeLimit(static_cast<long>(before.size()) + 5, [&] {
    counts = store.AddBatch(ListCategory::kBlocked, {"http://b.example/", "http://c.example/"});
  });
  EXPECT_EQ(counts.added, 0u);
  EXPECT_TRUE(counts.failed);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{178});
  EXPECT_EQ(File("blockedurls.lst"), before);
  EXPECT_EQ(Entries(ListCategory::kBlocked), Texts{"http://a.example/"});
}

}  // namespace
}  // namespace gobbleroo
