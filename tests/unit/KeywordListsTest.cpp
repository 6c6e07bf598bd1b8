/*
 * Checks how keyword files are loaded into a learn list and a naughty list, and how text is
 * matched against them. The fixture gives each test a fresh lists folder; a test writes the files
 * first, then calls the loaders, and then reads words, hits and reported locations. A derived
 * fixture adds starting folders, from which a lists folder without lists is filled. The last tests
 * leave files out and compare the matcher with a plain scan, both for one matcher and for two
 * walked together.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <random>
#include <sstream>

#include "core/lists/KeywordLists.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

using test::WriteFile;
using Texts = std::vector<std::string>;

class KeywordListsTest : public ::testing::Test {
 protected:
  KeywordListsTest() : lists(dir / "lists"), keywords(reporter, lists) {
    ::mkdir(lists.c_str(), 0755);
  }
  // The order of these members matters: they are constructed from top to bottom, so the folder
  // exists before its path is put into lists, and both lists and reporter exist before keywords is
  // built from them.
  test::TempDir dir;
  std::string lists;
  test::RecordingReporter reporter;
  KeywordLists keywords;
};

// A missing file is no failure: loading creates it and reports nothing. An empty list must match
// nothing, not even the empty text.
TEST_F(KeywordListsTest, MissingFilesAreCreatedEmptyAndMatchNothing) {
  keywords.LoadLearnList();
  keywords.LoadNaughtyList();
  EXPECT_TRUE(test::FileExists(lists + "/learn.lst"));
  EXPECT_TRUE(test::FileExists(lists + "/naughty.lst"));
  EXPECT_TRUE(keywords.Learn().Words().empty());
  EXPECT_FALSE(keywords.Learn().FoundIn("http://ads.com/"));
  EXPECT_FALSE(keywords.Naughty().FoundIn(""));
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(KeywordListsTest, FileOrderDuplicatesAndCommaSeparatedWordsAreKept) {
  // The blank line yields no word, the quotes keep "pop, up" together despite its comma, and the
  // unquoted comma splits the first line in two. Words that differ in case, or repeat outright,
  // stay separate entries.
  WriteFile(lists + "/learn.lst", "banner,ads\r\n\r\nBanner\r\n\"pop, up\"\r\nbanner\r\n");
  keywords.LoadLearnList();
  EXPECT_EQ(keywords.Learn().Words(), (Texts{"banner", "ads", "Banner", "pop, up", "banner"}));
  // Matching ignores case and finds a word anywhere in the key, so "ads" hits ADS.example and
  // "banner" hits bannerfarm. "popup" misses because the entry "pop, up" needs its comma and
  // space, and "ad" is one letter short of "ads".
  struct Case {
    const char* key;
    bool hit;
  } cases[] = {{"http://ads.example/", true},
               {"http://ADS.example/", true},
               {"http://bannerfarm/", true},
               {"http://pop, up/", true},
               {"http://popup.example/", false},
               {"http://ad.example/", false},
               {"", false}};
  for (const Case& c : cases) EXPECT_EQ(keywords.Learn().FoundIn(c.key), c.hit) << c.key;
}

// A byte-order mark an editor wrote is no part of the first keyword.
TEST_F(KeywordListsTest, AByteOrderMarkIsNoPartOfTheFirstWord) {
  WriteFile(lists + "/naughty.lst", "\xEF\xBB\xBFxxx\r\nnude\r\n");
  keywords.LoadNaughtyList();
  EXPECT_EQ(keywords.Naughty().Words(), (Texts{"xxx", "nude"}));
  EXPECT_TRUE(keywords.Naughty().FoundIn("http://xxx.example/"));
}

TEST_F(KeywordListsTest, LoadingStopsAtTheCapacityAndLaterSlotsAreFound) {
  std::string content;
  // The closing x keeps one word from being found inside a longer one: without it, word1000 would
  // match in word10000 and the check on the first dropped word would fail.
  for (int i = 0; i < 12000; ++i) content += "word" + std::to_string(i) + "x\r\n";
  WriteFile(lists + "/naughty.lst", content);
  keywords.LoadNaughtyList();
  ASSERT_EQ(keywords.Naughty().Words().size(), 10000u);
  EXPECT_TRUE(keywords.Naughty().FoundIn("http://www.WORD7000X.com/"));
  EXPECT_TRUE(keywords.Naughty().FoundIn("http://word9999x/"));
  // Words count from 0, so the 10000 that fit are word0x to word9999x, and word10000x is the first
  // one left out.
  EXPECT_FALSE(keywords.Naughty().FoundIn("http://word10000x/"));
}

TEST_F(KeywordListsTest, AFailingLearnListIsReportedAndTheNaughtyListStillLoads) {
  ::mkdir((lists + "/learn.lst").c_str(), 0755);  // a folder where the file should be
  WriteFile(lists + "/naughty.lst", "xxx\r\n");
  keywords.LoadLearnList();
  keywords.LoadNaughtyList();
  // Location 190 belongs to the learn loader. The naughty loader, which reports as 191, adds
  // nothing here because its file is readable.
  EXPECT_EQ(reporter.Locations(), std::vector<int>{190});
  EXPECT_TRUE(keywords.Naughty().FoundIn("http://xxx.example/"));
}

TEST_F(KeywordListsTest, AMissingListsFolderIsReportedByBothLoaders) {
  ::rmdir(lists.c_str());
  keywords.LoadLearnList();
  keywords.LoadNaughtyList();
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{190, 191}));
}

// The starting lists the program ships: what a lists folder without lists gets.
class StartingListsTest : public KeywordListsTest {
 protected:
  // The first folder is never created, so the loaders have to pass over it and take the lists from
  // the second. The call comes before any load, since loading is what fills the lists folder.
  StartingListsTest() { keywords.SetStartingFolders({dir / "none", kShipped}); }
  static constexpr const char* kShipped = GOBBLEROO_SOURCE_DIR "/resources/lists";

  // The keys of the hosts in a file of tests/data/keywords, one a line, # for comments.
  static Texts Keys(const char* file) {
    std::istringstream lines(test::ReadFile(std::string(GOBBLEROO_TEST_DATA "/keywords/") + file));
    Texts keys;
    for (std::string host; std::getline(lines, host);) {
      if (!host.empty() && host[0] != '#') keys.push_back("http://" + host + "/");
    }
    return keys;
  }
  // A key counts once even if both lists match it, so the result can be compared with the number
  // of keys.
  Texts Hits(const Texts& keys) const {
    Texts hits;
    for (const std::string& key : keys) {
      if (keywords.Learn().FoundIn(key) || keywords.Naughty().FoundIn(key)) hits.push_back(key);
    }
    return hits;
  }
};

TEST_F(StartingListsTest, AFolderWithoutListsGetsTheShippedOnesAndKeepsItsOwn) {
  // A file of zero bytes counts as no list and is replaced by the shipped one, just like the learn
  // file that does not exist.
  WriteFile(lists + "/naughty.lst", "");
  keywords.LoadLearnList();
  keywords.LoadNaughtyList();
  EXPECT_TRUE(reporter.reports.empty());
  EXPECT_EQ(test::ReadFile(lists + "/learn.lst"),
            test::ReadFile(std::string(kShipped) + "/learn.lst"));
  EXPECT_EQ(test::ReadFile(lists + "/naughty.lst"),
            test::ReadFile(std::string(kShipped) + "/naughty.lst"));
  EXPECT_TRUE(keywords.Learn().FoundIn("http://ads.example.com/"));
  EXPECT_TRUE(keywords.Naughty().FoundIn("http://www.xxx.example/"));

  // A list of the user's (or a download's) stays, even one that is just a line end.
  KeywordLists again(reporter, lists);
  again.SetStartingFolders({kShipped});
  WriteFile(lists + "/learn.lst", "mine\r\n");
  WriteFile(lists + "/naughty.lst", "\r\n");
  again.LoadLearnList();
  again.LoadNaughtyList();
  EXPECT_EQ(again.Learn().Words(), Texts{"mine"});
  EXPECT_EQ(test::ReadFile(lists + "/naughty.lst"), "\r\n");
  EXPECT_FALSE(again.Naughty().FoundIn("http://www.xxx.example/"));
}

// Ordinary browsing asks (almost) nothing; hosts named as ad servers are asked about.
TEST_F(StartingListsTest, WellKnownSitesPassAndAdServersAreAskedAbout) {
  keywords.LoadLearnList();
  keywords.LoadNaughtyList();
  const Texts ordinary = Keys("well-known-hosts.txt");
  ASSERT_GE(ordinary.size(), 300u);
  const Texts asked = Hits(ordinary);
  // At most one host in a hundred may be hit: with 300 hosts, 3 pass and 4 fail. Multiplying
  // avoids the rounding of a division.
  EXPECT_LE(asked.size() * 100, ordinary.size()) << ::testing::PrintToString(asked);

  const Texts adServers = Keys("ad-server-hosts.txt");
  ASSERT_GE(adServers.size(), 50u);
  Texts missed;
  for (const std::string& key : adServers) {
    // Only the learn list counts here, as it is the one meant for advertisements; a hit in the
    // naughty list does not make up for a miss.
    if (!keywords.Learn().FoundIn(key)) missed.push_back(key);
  }
  EXPECT_LE(missed.size() * 10, adServers.size()) << ::testing::PrintToString(missed);
}

// Each round also walks a second matcher beside the first in one pass: both answers stay those
// of the scans alone, wherever either walk finds its first keyword.
TEST(KeywordMatcherTest, AgreesWithTheLiteralScan) {
  // The fixed seed makes every run use the same words and texts, so a failure can be repeated.
  std::mt19937 rng(99);
  // Few characters and words of at most 4 make hits frequent. The set mixes both cases, a byte
  // above 127 and a control byte, where case folding or a signed char used as an index could go
  // wrong.
  const std::string alphabet = "abcAB.-/\xe9\x01";
  auto randomText = [&](std::size_t maxLength) {
    std::string t;
    const std::size_t n = 1 + rng() % maxLength;
    for (std::size_t i = 0; i < n; ++i) t.push_back(alphabet[rng() % alphabet.size()]);
    return t;
  };
  auto randomWords = [&] {
    Texts words;
    const int count = 1 + static_cast<int>(rng() % 20);
    for (int i = 0; i < count; ++i) words.push_back(randomText(4));
    return words;
  };
  for (int round = 0; round < 200; ++round) {
    const Texts words = randomWords();
    const Texts others = randomWords();
    KeywordMatcher matcher;
    matcher.Build(words);
    KeywordMatcher other;
    other.Build(others);
    // Without this check the matcher might have fallen back to the scan, and the comparison below
    // would only test the scan against itself.
    ASSERT_TRUE(matcher.UsesAutomaton());
    for (int probe = 0; probe < 100; ++probe) {
      const std::string text = randomText(16);
      const bool inWords = KeywordMatcher::LiteralContainsAny(words, text);
      ASSERT_EQ(matcher.ContainsAny(text), inWords) << text;
      // Starts as the opposite of the expected answer, so the check fails if the call leaves the
      // flag unwritten.
      bool inFirst = !inWords;
      bool inSecond = false;
      KeywordMatcher::ContainsAnyOfEach(matcher, other, text, inFirst, inSecond);
      ASSERT_EQ(inFirst, inWords) << text;
      ASSERT_EQ(inSecond, KeywordMatcher::LiteralContainsAny(others, text)) << text;
    }
  }
}

TEST(KeywordMatcherTest, HugeKeywordSetsFallBackToTheScan) {
  Texts words;
  // Makes 200 words of 100000 equal bytes each, 20 million bytes in all. The byte values run from
  // 1 to 200, so no word is made of zero bytes.
  for (int c = 0; c < 200; ++c) words.push_back(std::string(100000, static_cast<char>(c + 1)));
  KeywordMatcher matcher;
  matcher.Build(words);
  EXPECT_FALSE(matcher.UsesAutomaton());
  EXPECT_TRUE(matcher.ContainsAny("a" + std::string(100000, '\x05') + "b"));
  // One byte short of the keyword, so the scan must not accept a partial match.
  EXPECT_FALSE(matcher.ContainsAny(std::string(99999, '\x05')));
  KeywordMatcher small;
  small.Build({"b"});
  bool inHuge = false;
  bool inSmall = false;
  // One matcher without an automaton is paired with one that is tiny; the text holds the long
  // keyword and ends in "b", so both flags must turn true.
  KeywordMatcher::ContainsAnyOfEach(matcher, small, "a" + std::string(100000, '\x05') + "b", inHuge,
                                    inSmall);
  EXPECT_TRUE(inHuge);
  EXPECT_TRUE(inSmall);
}

}  // namespace
}  // namespace gobbleroo
