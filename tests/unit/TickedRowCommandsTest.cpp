// The list pages' move and delete commands on ticked rows.
#include <algorithm>
#include <functional>
#include <random>

#include "UrlListStoreFixture.h"

namespace gobbleroo {
namespace {

using test::Folded;
using test::Texts;
using test::WriteFile;

constexpr ListCategory kAllowed = ListCategory::kAllowed;
constexpr ListCategory kBlocked = ListCategory::kBlocked;
constexpr ListCategory kNotify = ListCategory::kNotify;
constexpr ListCategory kNew = ListCategory::kNew;

// Builds the text of a list file: one entry to a line, ended by CR LF, in the order given. The
// tests use it both to write files and to state what a file must hold byte for byte.
std::string Lines(const Texts& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\r\n";
  return out;
}

// Adds helpers that work on ticks by text. Ticks belong to row numbers of the sorted table, so a
// test that names an address must first find the row it landed on.
class TickedRowCommandsTest : public test::UrlListStoreFixture {
 protected:
  // Ticks every row holding text, or only the first such row.
  void Tick(ListCategory category, const std::string& text, bool firstOnly = false) {
    const UrlTable& table = store.Table(category);
    for (std::size_t i = 0; i < table.Count(); ++i) {
      if (table.At(i) != text) continue;
      // The row number holds just as long as the table stays unchanged; that is why the tests tick
      // after loading and adding, right before the command.
      store.Ticks(category).Set(i, true);
      if (firstOnly) return;
    }
  }
  // Returns the texts in row order, not in the order they were ticked.
  Texts TickedRows(ListCategory category) {
    Texts out;
    for (std::size_t i = 0; i < store.Table(category).Count(); ++i) {
      if (store.Ticks(category).Ticked(i)) out.emplace_back(store.Table(category).At(i));
    }
    return out;
  }
  // The views count their refills from the start of the test, setup included, so most callers take
  // the number before a command and compare it afterwards.
  int Refills(ListCategory category) { return views[ListCategories::Index(category)].refills; }
};

// The table is sorted to a, b, b, c, d, and the ticks land on the first b and on d. Deletion goes
// by text, so the unticked second b goes as well, and the file is rewritten from the remaining
// rows in sorted order, a before c, though it had c after a third address.
TEST_F(TickedRowCommandsTest, DeleteRemovesEveryRowOfATickedTextInOneRewrite) {
  WriteFile(lists + "/blockedurls.lst",
            Lines({"http://d/", "http://b/", "http://a/", "http://c/", "http://b/"}));
  store.LoadList(ListCategory::kBlocked);
  Tick(kBlocked, "http://b/", true);  // two rows with the same text, one ticked: both go
  Tick(kBlocked, "http://d/");
  const int refills = Refills(kBlocked);
  store.DeleteTicked(kBlocked);
  EXPECT_EQ(Entries(kBlocked), (Texts{"http://a/", "http://c/"}));
  EXPECT_EQ(File("blockedurls.lst"), Lines({"http://a/", "http://c/"}));
  // Two different texts were removed, yet the view is filled once: the command must not refill it
  // for each text.
  EXPECT_EQ(Refills(kBlocked), refills + 1);
  EXPECT_TRUE(views[1].Current());
  EXPECT_TRUE(TickedRows(kBlocked).empty());

  // NEW has no file; a few removals and many (the index is mended or rebuilt) both keep the
  // lookups right.
  Texts fresh;
  // Two-digit numbers from 10 to 39 keep the sorted order equal to the order of adding, so index i
  // in fresh is also the row on NEW at first.
  for (int i = 10; i < 40; ++i) fresh.push_back("http://n" + std::to_string(i) + "/");
  for (const std::string& url : fresh) store.AddURL(url, ListCategory::kNew);
  for (const std::size_t picked : {std::size_t{3}, std::size_t{17}}) Tick(kNew, fresh[picked]);
  store.DeleteTicked(kNew);
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(store.IsNewURL(fresh[i]), i != 3 && i != 17) << fresh[i];
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    // The fifteen even indexes and index 1 make sixteen removals from the 28 rows left, the case
    // of many. Twelve entries remain, which is the size checked below.
    if (i % 2 == 0 || i == 1) Tick(kNew, fresh[i]);
  }
  store.DeleteTicked(kNew);
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(store.IsNewURL(fresh[i]), i % 2 == 1 && i != 1 && i != 3 && i != 17) << fresh[i];
  }
  EXPECT_EQ(views[3].items, Entries(kNew));
  EXPECT_EQ(Entries(kNew).size(), 12u);
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(TickedRowCommandsTest, WithNothingTickedTheSourceIsOnlyReloaded) {
  WriteFile(lists + "/notifyurls.lst", Lines({"http://a/"}));
  store.LoadList(ListCategory::kNotify);
  // The file changes behind the store's back, so the new line can reach the table just by a
  // reload.
  WriteFile(lists + "/notifyurls.lst", Lines({"http://a/", "http://edited-by-hand/"}));
  const int target = Refills(kBlocked);
  // The result is the number of ticked rows that had to stay behind, so 0 is also the answer when
  // nothing was ticked.
  EXPECT_EQ(store.MoveTicked(kNotify, kBlocked), 0u);
  EXPECT_EQ(Entries(kNotify), (Texts{"http://a/", "http://edited-by-hand/"}));
  EXPECT_EQ(Refills(kBlocked), target) << "the target is not touched";
  EXPECT_FALSE(test::FileExists(lists + "/blockedurls.lst"));
  store.DeleteTicked(kNotify);
  // One refill from LoadList, one from the empty move and one from the empty delete make three:
  // both commands reread their source even without a tick.
  EXPECT_EQ(views[2].refills, 3);
  EXPECT_EQ(File("notifyurls.lst"), Lines({"http://a/", "http://edited-by-hand/"}));
}

TEST_F(TickedRowCommandsTest, AMoveAddsInRowOrderAndRemovesWhatTheTargetHolds) {
  WriteFile(lists + "/allowedurls.lst", Lines({"http://b/", "http://q/"}));
  store.LoadList(ListCategory::kAllowed);
  store.Ticks(kAllowed).Set(1, true);
  for (const char* url : {"http://c/", "http://a/", "http://d/", "http://b/"}) {
    store.AddURL(url, ListCategory::kNew);
  }
  // NEW is sorted to a, b, c, d, and a, b and d are ticked in another order. The move works down
  // the rows, so a is appended before d; b is on the target already and just leaves the source.
  for (const char* url : {"http://d/", "http://a/", "http://b/"}) Tick(kNew, url);
  const int refills = Refills(kAllowed);
  EXPECT_EQ(store.MoveTicked(kNew, kAllowed), 0u);
  EXPECT_EQ(Entries(kAllowed), (Texts{"http://a/", "http://b/", "http://d/", "http://q/"}));
  EXPECT_EQ(File("allowedurls.lst"), Lines({"http://b/", "http://q/", "http://a/", "http://d/"}))
      << "appended in row order; the one already there is not added again";
  EXPECT_EQ(Entries(kNew), Texts{"http://c/"}) << "moving a URL the target holds removes it too";
  EXPECT_EQ(Refills(kAllowed), refills + 1);
  EXPECT_TRUE(TickedRows(kAllowed).empty()) << "the target's view was refilled";
  EXPECT_TRUE(views[0].Current());
  EXPECT_TRUE(views[3].Current());

  // From a list with a file, with two rows of one text.
  WriteFile(lists + "/notifyurls.lst", Lines({"http://y/", "http://x/", "http://y/", "http://z/"}));
  store.LoadList(ListCategory::kNotify);
  // The rows are x, y, y, z with the first y and z ticked. Both y rows leave the source, while the
  // target receives a single y, because an addition ignores a text it already holds.
  Tick(kNotify, "http://y/", true);
  Tick(kNotify, "http://z/");
  EXPECT_EQ(store.MoveTicked(kNotify, kBlocked), 0u);
  EXPECT_EQ(Entries(kNotify), Texts{"http://x/"});
  EXPECT_EQ(File("notifyurls.lst"), Lines({"http://x/"}));
  EXPECT_EQ(Entries(kBlocked), (Texts{"http://y/", "http://z/"}));
  EXPECT_EQ(File("blockedurls.lst"), Lines({"http://y/", "http://z/"}));
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(TickedRowCommandsTest, WhatAFullTargetCannotTakeStaysTicked) {
  Texts allowed;
  // ALLOWED takes 100000 entries, so this leaves exactly two free slots.
  for (int i = 0; i < 99998; ++i) allowed.push_back("http://h" + std::to_string(i) + "/");
  WriteFile(lists + "/allowedurls.lst", Lines(allowed));
  store.LoadList(ListCategory::kAllowed);
  for (const char* url :
       {"http://h7/", "http://n1/", "http://n2/", "http://n3/", "http://n4/", "http://n5/"}) {
    store.AddURL(url, ListCategory::kNew);
  }
  // The rows on NEW are h7, n1, n2, n3, n4, n5. h7 is already on the target and uses no slot, n1
  // and n2 take the last two, and n4 and n5 find none, so the move returns 2. Ticking in reverse
  // shows that the row order decides who gets in.
  for (const char* url : {"http://n5/", "http://n4/", "http://h7/", "http://n2/", "http://n1/"}) {
    Tick(kNew, url);
  }
  EXPECT_EQ(store.MoveTicked(kNew, kAllowed), 2u);
  const std::string file = File("allowedurls.lst");
  const std::string before = Lines(allowed);
  // This has to stop the test on failure, because the substr below relies on the file being at
  // least as long as the old content.
  ASSERT_EQ(file.compare(0, before.size(), before), 0) << "the old lines stay";
  EXPECT_EQ(file.substr(before.size()), Lines({"http://n1/", "http://n2/"}))
      << "the first rows fill the list";
  EXPECT_EQ(Entries(kNew), (Texts{"http://n3/", "http://n4/", "http://n5/"}))
      << "one the full list already holds leaves all the same";
  EXPECT_EQ(TickedRows(kNew), (Texts{"http://n4/", "http://n5/"}));
  // The ticks must follow their texts to the new row numbers: n4 moves from row 4 to row 1, n5
  // from row 5 to row 2.
  EXPECT_EQ(views[3].ticked, (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(TickedRowCommandsTest, FailuresAreReportedOnceAndLoseNoAddress) {
  const std::string allowed = Lines({"http://a/", "http://held/"});
  WriteFile(lists + "/allowedurls.lst", allowed);
  store.LoadList(ListCategory::kAllowed);
  for (const char* url : {"http://held/", "http://n1/", "http://n2/"})
    store.AddURL(url, ListCategory::kNew);
  for (const char* url : {"http://held/", "http://n1/", "http://n2/"}) Tick(kNew, url);
  std::size_t stayed = 0;
  test::WithFileSizeLimit(static_cast<long>(allowed.size()) + 5,
                          [&] { stayed = store.MoveTicked(kNew, kAllowed); });
  EXPECT_EQ(reporter.Locations(), std::vector<int>{178}) << "the disk is full: nothing is added";
  EXPECT_EQ(stayed, 2u);
  EXPECT_EQ(File("allowedurls.lst"), allowed);
  EXPECT_EQ(Entries(kNew), (Texts{"http://n1/", "http://n2/"}));
  EXPECT_EQ(TickedRows(kNew), (Texts{"http://n1/", "http://n2/"}));

  // The source's rewrite fails: the reload brings back its file, and the moved address is on both
  // lists rather than on none.
  Texts blocked;
  for (int i = 0; i < 200; ++i) blocked.push_back("http://b" + std::to_string(i) + ".example/");
  WriteFile(lists + "/blockedurls.lst", Lines(blocked));
  store.LoadList(ListCategory::kBlocked);
  Tick(kBlocked, blocked[5]);
  // The 200 lines take 4290 bytes, and 4270 without the one ticked, so rewriting the source passes
  // the limit of 4096. The append to the target is a single line of 20 bytes and fits, which makes
  // just the second half of the move fail.
  test::WithFileSizeLimit(4096, [&] { stayed = store.MoveTicked(kBlocked, kNotify); });
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{178, 181}));
  // The count covers what the target could not take, so it is 0 here although the address is still
  // on the source; the failed rewrite shows up in the report 181 alone.
  EXPECT_EQ(stayed, 0u);
  EXPECT_TRUE(store.Table(kBlocked).ContainsExact(blocked[5]));
  EXPECT_EQ(File("notifyurls.lst"), Lines({blocked[5]}));
}

// Moves and deletes against the same commands done one row at a time through the single
// operations, each removal followed by a reload.
TEST_F(TickedRowCommandsTest, EndAsTheCommandsDoneOneRowAtATime) {
  test::TempDir otherDir;
  const std::string otherLists = otherDir / "lists";
  ::mkdir(otherLists.c_str(), 0755);
  test::RecordingReporter otherReporter;
  UrlListStore rowByRow(otherReporter, otherLists);

  // The fixed seed makes a failing round come back on the next run, with its number given by the
  // trace.
  std::mt19937 rng(2024);
  Texts universe;
  // Several hosts differ in letter case alone, which puts entries next to each other that sort as
  // equal but must be moved and removed as different texts.
  for (const char* host : {"a.com", "A.com", "b.net", "B.net", "c", "d.org", "e", "E", "f.x"}) {
    universe.push_back(std::string("http://") + host + "/");
  }
  const auto randomLines = [&] {
    Texts lines;
    // Up to six lines drawn from nine addresses, so files with repeated lines and empty files both
    // come up.
    for (int n = static_cast<int>(rng() % 7); n > 0; --n) lines.push_back(universe[rng() % 9]);
    return lines;
  };
  const ListCategory pages[] = {kAllowed, kBlocked, kNotify, kNew};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Both stores get the same new files every 20 rounds; in between they live on the results of
    // earlier commands. NEW has no file and so just gains addresses here.
    if (round % 20 == 0) {
      for (ListCategory c : {kAllowed, kBlocked, kNotify}) {
        const std::string content = Lines(randomLines());
        WriteFile(lists + "/" + ListCategories::FileName(c), content);
        WriteFile(otherLists + "/" + ListCategories::FileName(c), content);
        store.LoadList(c);
        rowByRow.LoadList(c);
      }
      for (const std::string& url : randomLines()) {
        store.AddURL(url, ListCategory::kNew);
        rowByRow.AddURL(url, ListCategory::kNew);
      }
    }
    // Drawing the same page twice stands for a delete, which gives roughly one delete to three
    // moves.
    const ListCategory from = pages[rng() % 4];
    const ListCategory to = pages[rng() % 4];
    const UrlTable& source = store.Table(from);
    Texts tickedRows;
    for (std::size_t i = 0; i < source.Count(); ++i) {
      if (rng() % 5 < 2) {
        store.Ticks(from).Set(i, true);
        // The text is copied now because the command below changes the table, and the row numbers
        // with it.
        tickedRows.emplace_back(source.At(i));
      }
    }
    if (from == to) {
      store.DeleteTicked(from);
      for (const std::string& text : tickedRows) rowByRow.RemoveURL(text, from);
    } else {
      store.MoveTicked(from, to);
      // All additions come before the first removal, as in the move itself. A text ticked on two
      // rows is added and removed twice, and the second time changes nothing.
      for (const std::string& text : tickedRows) rowByRow.AddURL(text, to);
      for (const std::string& text : tickedRows) rowByRow.RemoveURL(text, from);
    }
    rowByRow.LoadList(from);
    for (ListCategory c : pages) {
      Texts expected;
      for (std::size_t i = 0; i < rowByRow.Table(c).Count(); ++i) {
        expected.emplace_back(rowByRow.Table(c).At(i));
      }
      // The loop stops at the first difference, because later rounds build on this state and would
      // fail for the same cause.
      ASSERT_EQ(Folded(Entries(c)), Folded(expected)) << ListCategories::Name(c);
      ASSERT_TRUE(views[ListCategories::Index(c)].Current());
    }
    for (ListCategory c : {kAllowed, kBlocked, kNotify}) {
      const std::string name = ListCategories::FileName(c);
      // Unlike the tables, the files must agree byte for byte, so the order in which lines are
      // appended and rewritten counts too.
      ASSERT_EQ(test::ReadFile(lists + "/" + name), test::ReadFile(otherLists + "/" + name))
          << name;
    }
    ASSERT_TRUE(TickedRows(from).empty());
  }
  EXPECT_TRUE(reporter.reports.empty());
  EXPECT_TRUE(otherReporter.reports.empty());
}

TEST_F(TickedRowCommandsTest, UndoPutsAWholeFullListBackInTableAndFile) {
  Texts blocked;
  // 300000 is the capacity of BLOCKED, so the undo has to bring back a full list with no slot to
  // spare.
  for (int i = 0; i < 300000; ++i) blocked.push_back("http://b" + std::to_string(i) + ".example/");
  // A shuffled file makes its order differ from the table's sorted order.
  std::shuffle(blocked.begin(), blocked.end(), std::mt19937(7));
  WriteFile(lists + "/blockedurls.lst", Lines(blocked));
  store.LoadList(kBlocked);
  ASSERT_TRUE(store.Table(kBlocked).Full());
  const Texts before = Entries(kBlocked);
  EXPECT_FALSE(store.CanUndo(kBlocked));
  store.Ticks(kBlocked).SetAll(true);
  store.DeleteTicked(kBlocked);
  ASSERT_EQ(store.Table(kBlocked).Count(), 0u);
  ASSERT_EQ(File("blockedurls.lst"), "");
  EXPECT_TRUE(store.CanUndo(kBlocked));
  EXPECT_FALSE(store.CanUndo(kAllowed)) << "only on the page it was made on";
  EXPECT_FALSE(store.UndoPageChange(kAllowed));

  EXPECT_TRUE(store.UndoPageChange(kBlocked));
  EXPECT_EQ(Entries(kBlocked), before);
  std::sort(blocked.begin(), blocked.end());
  // The order of lines in the restored file is left open; just its set of lines has to match, so
  // both sides are sorted.
  EXPECT_EQ(test::SortedLines(File("blockedurls.lst")), blocked);
  EXPECT_TRUE(store.IsBlockedURL(blocked[123]));
  EXPECT_TRUE(views[1].Current());
  EXPECT_FALSE(store.CanUndo(kBlocked)) << "once";
  EXPECT_FALSE(store.UndoPageChange(kBlocked));
  EXPECT_EQ(Entries(kBlocked), before);
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(TickedRowCommandsTest, UndoOfAMoveTakesOutOnlyWhatTheMoveAdded) {
  WriteFile(lists + "/blockedurls.lst", Lines({"http://held/", "http://q/"}));
  store.LoadList(kBlocked);
  for (const char* url : {"http://c/", "http://held/", "http://a/"}) store.AddURL(url, kNew);
  for (const char* url : {"http://held/", "http://a/"}) Tick(kNew, url);
  // held is on BLOCKED beforehand, so the move appends a alone and removes both from NEW. The undo
  // must therefore take one address off BLOCKED but put two back on NEW.
  store.MoveTicked(kNew, kBlocked);
  ASSERT_EQ(Entries(kNew), Texts{"http://c/"});
  // Browsing goes on: a new address on NEW does not end the undo.
  store.AddURL("http://browsed/", kNew);
  ASSERT_TRUE(store.CanUndo(kNew));
  EXPECT_TRUE(store.UndoPageChange(kNew));
  EXPECT_EQ(Entries(kNew), (Texts{"http://a/", "http://browsed/", "http://c/", "http://held/"}));
  EXPECT_EQ(Entries(kBlocked), (Texts{"http://held/", "http://q/"}))
      << "the address the list held before stays";
  EXPECT_EQ(File("blockedurls.lst"), Lines({"http://held/", "http://q/"}));

  // Back from a saved list into a saved list: both files.
  WriteFile(lists + "/allowedurls.lst", Lines({"http://x/", "http://y/"}));
  store.LoadList(kAllowed);
  Tick(kAllowed, "http://y/");
  store.MoveTicked(kAllowed, kNotify);
  ASSERT_EQ(File("notifyurls.lst"), Lines({"http://y/"}));
  EXPECT_TRUE(store.UndoPageChange(kAllowed));
  EXPECT_EQ(test::SortedLines(File("allowedurls.lst")), (Texts{"http://x/", "http://y/"}));
  // Both files are rewritten by this undo: y returns to ALLOWED, and NOTIFY, which held nothing
  // before the move, is empty again.
  EXPECT_EQ(File("notifyurls.lst"), "");
  EXPECT_EQ(Entries(kNotify), Texts{});
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(TickedRowCommandsTest, TheNextChangeOfATouchedListEndsTheUndo) {
  int told = 0;
  store.SetUndoListener(kBlocked, [&told] { ++told; });
  // The changes made between a delete on BLOCKED and its undo. Those that leave BLOCKED's contents
  // as they are keep the undo, including an address it already holds and a delete without ticks; a
  // real addition, import or removal ends it.
  const struct {
    const char* change;
    std::function<void(UrlListStore&)> make;
    bool undoable;
  } cases[] = {
      {"nothing", [](UrlListStore&) {}, true},
      {"an address added to another list", [](UrlListStore& s) { s.AddURL("http://o/", kAllowed); },
       true},
      {"an address already on the list", [](UrlListStore& s) { s.AddURL("http://k/", kBlocked); },
       true},
      {"a delete with nothing ticked", [](UrlListStore& s) { s.DeleteTicked(kBlocked); }, true},
      {"a question's answer", [](UrlListStore& s) { s.AddURL("http://n/", kBlocked); }, false},
      {"an import", [](UrlListStore& s) { s.AddBatch(kBlocked, {"http://i/"}); }, false},
      {"a removal", [](UrlListStore& s) { s.RemoveURL("http://k/", kBlocked); }, false},
      {"a delete on another page",
       [](UrlListStore& s) {
         // This delete does not touch BLOCKED at all and still ends its undo, while the plain
         // addition to ALLOWED above does not: a later page change takes the place of the earlier
         // one.
         s.AddURL("http://z/", kNotify);
         s.Ticks(kNotify).SetAll(true);
         s.DeleteTicked(kNotify);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    // The previous case left the list in its own state, so file and table are set up again.
    WriteFile(lists + "/blockedurls.lst", Lines({"http://d/", "http://k/"}));
    store.LoadList(kBlocked);
    Tick(kBlocked, "http://d/");
    // Reset after the loading above, so that calls to the listener during setup are not counted.
    told = 0;
    store.DeleteTicked(kBlocked);
    EXPECT_EQ(told, 1);
    c.make(store);
    EXPECT_EQ(store.CanUndo(kBlocked), c.undoable);
    // The delete itself told the listener once, when the undo became available; a change that ends
    // the undo tells it a second time. This is checked before the undo is carried out.
    EXPECT_EQ(told, c.undoable ? 1 : 2);
    EXPECT_EQ(store.UndoPageChange(kBlocked), c.undoable);
    EXPECT_EQ(store.Table(kBlocked).ContainsExact("http://d/"), c.undoable);
  }
  EXPECT_TRUE(reporter.reports.empty());
}

}  // namespace
}  // namespace gobbleroo
