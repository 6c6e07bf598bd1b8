/*
 * Checks the case-folding comparison and the sort that reorders a table of entry slots in place.
 * Slots makes entries from plain texts and Texts reads them back in their present order, so
 * expectations can be written as strings. The range given to SortList counts from 1 and includes
 * both ends; one that reaches past the table is reported and moves nothing.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/lists/CaseFold.h"
#include "core/lists/EntryArena.h"
#include "core/lists/ListSorter.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

// The entries live as long as the test program.
UrlSlots Slots(const std::vector<std::string>& texts) {
  static EntryArena arena;
  UrlSlots slots;
  for (const auto& t : texts) slots.push_back(arena.Make(t));
  return slots;
}

std::vector<std::string> Texts(const UrlSlots& slots) {
  std::vector<std::string> out;
  for (const auto& s : slots) out.emplace_back(s->Text());
  return out;
}

TEST(CaseFoldTest, ComparesFoldedBytesWhereverTheyDiffer) {
  // Folding can turn a result round. In "abcdefghZ" against "abcdefgha" the ninth byte decides: as
  // plain bytes Z (90) comes before a (97), but folded z comes after a, so 1 is expected.
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"http://www.abc.com/", "HTTP://WWW.ABC.COM/", 0},
      {"http://www.example.com/a", "http://www.example.com/B", -1},
      {"http://www.example.com/", "http://www.example.com", 1},
      {"abcdefghZ", "abcdefgha", 1},
      {"abcdefgh_", "abcdefghA", -1},  // "_" sorts before letters once they are folded
      {"ABCDEFGH_", "abcdefgha", -1},
      {"", "a", -1},
      {"same-prefix-and-long", "same-prefix-and-long", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaseFold::Compare(c.a, c.b), c.expected) << c.a << " " << c.b;
    // Swapping the arguments must flip the sign, and the results are exactly -1, 0 or 1, not just
    // negative or positive.
    EXPECT_EQ(CaseFold::Compare(c.b, c.a), -c.expected) << c.b << " " << c.a;
  }
}

TEST(ListSorterTest, CaseInsensitiveAscendingKeepsEqualEntriesTogether) {
  test::RecordingReporter reporter;
  ListSorter sorter(reporter);
  UrlSlots slots = Slots({"b", "A", "a", "C"});
  sorter.SortList(slots, 1, 4, ListSorter::kCaseInsensitive, false);
  const auto out = Texts(slots);
  // "A" and "a" compare equal and the sort promises no order between them, so both outcomes pass.
  EXPECT_TRUE((out == std::vector<std::string>{"A", "a", "b", "C"}) ||
              (out == std::vector<std::string>{"a", "A", "b", "C"}));
  EXPECT_TRUE(reporter.reports.empty());
}

TEST(ListSorterTest, ModesDirectionsAndRanges) {
  test::RecordingReporter reporter;
  ListSorter sorter(reporter);
  UrlSlots exact = Slots({"b", "A", "c", "B"});
  sorter.SortList(exact, 1, 4, ListSorter::kExact, false);
  // "B" and "b" do not tie here: B is byte 66 and b is byte 98, so B comes first.
  EXPECT_EQ(Texts(exact), (std::vector<std::string>{"A", "B", "b", "c"}));

  UrlSlots descending = Slots({"b", "a", "d", "c"});
  sorter.SortList(descending, 1, 4, ListSorter::kCaseInsensitive, true);
  EXPECT_EQ(Texts(descending), (std::vector<std::string>{"d", "c", "b", "a"}));

  UrlSlots range = Slots({"z", "c", "b", "a", "y"});
  // Positions 2 to 4 hold c, b and a. The z before them and the y after them must stay put.
  sorter.SortList(range, 2, 4, ListSorter::kCaseInsensitive, false);
  EXPECT_EQ(Texts(range), (std::vector<std::string>{"z", "a", "b", "c", "y"}));

  UrlSlots untouched = Slots({"b", "a"});
  // A last position below the first is an empty range, and 1 to 1 is a single entry. Neither moves
  // anything or counts as an error.
  sorter.SortList(untouched, 2, 1, ListSorter::kCaseInsensitive, false);
  sorter.SortList(untouched, 1, 1, ListSorter::kCaseInsensitive, false);
  EXPECT_EQ(Texts(untouched), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(reporter.reports.empty());
}

TEST(ListSorterTest, ASortedRunWithAnUnsortedTailEndsSorted) {
  test::RecordingReporter reporter;
  ListSorter sorter(reporter);
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) texts.push_back("h" + std::to_string(rng() % 5000));
  // Only the first 1500 texts are put in order; the other 500 stay as drawn, so a sorter that
  // judged by the start of the table would leave them wrong.
  std::sort(texts.begin(), texts.begin() + 1500, CaseFold::Less);
  UrlSlots slots = Slots(texts);
  sorter.SortList(slots, 1, static_cast<long>(slots.size()), ListSorter::kCaseInsensitive, false);
  auto sorted = texts;
  // The texts are a small h and digits, so entries that compare equal are identical and there is
  // just one right result.
  std::sort(sorted.begin(), sorted.end(), CaseFold::Less);
  EXPECT_EQ(Texts(slots), sorted);
}

TEST(ListSorterTest, ARangeOutsideTheTableIsReported) {
  test::RecordingReporter reporter;
  ListSorter sorter(reporter);
  UrlSlots slots = Slots({"b", "a"});
  // Position 5 lies outside a table of 2 entries.
  sorter.SortList(slots, 1, 5, ListSorter::kCaseInsensitive, false);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{198});
  EXPECT_EQ(Texts(slots), (std::vector<std::string>{"b", "a"}));
}

}  // namespace
}  // namespace gobbleroo
