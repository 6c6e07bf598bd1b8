/*
 * Sends navigations and title changes through the screening and checks what is refused, asked,
 * counted and filed. A test first fills lists, keywords, options and dialog answers in a
 * PolicyEnv, then raises an event, and last reads the state that the environment and the screening
 * share. An address is reduced to a key, which is looked up in the lists and then matched against
 * keywords; a hit may open a question whose answer files the key. Answers come at once from a
 * script or, when the dialog holds its questions, later and one by one. Answer numbers depend on
 * the dialog: 2 is Ok for a notify question but Block for a keyword question, and 3 is Block for
 * the first but Notify for the second.
 */
#include "PolicyFixture.h"
#include "core/policy/UrlKey.h"

namespace gobbleroo {
namespace {

using test::PolicyEnv;
using Display = MessageDialog::Display;

const char kNotifyMessage[] =
    "Hello!  I have detected that you are trying to access a URL currently on your notification "
    "list, http://notify.example/\r\n\r\nHow do you want me to treat this URL?  I can allow you to "
    "access it from now on without this notice (Click Allow URL), I can allow you to view it this "
    "one time (Click OK), or I can block it completely (Click Block URL).  How do you want me to "
    "proceed?";
// Follows the key in both keyword prompts, the adult one and the advertising one; only the text
// before the key differs between them.
const char kSecondText[] =
    "\r\n\r\n  How do you want me to treat this URL?  I can allow you to access it from now on "
    "without this notice (Click Allow URL), I can allow you to view it this one time (Click Notify "
    "URL) and warn you each time you go to access it, or I can block it completely (Click Block "
    "URL).  How do you want me to proceed?";

// Lists and keywords every case starts from.
void GivenTheUsualLists(PolicyEnv& env) {
  // The address both.example stands in the allowed and the blocked list on purpose, to show which
  // one wins.
  env.GivenList(ListCategory::kAllowed, "allowedurls.lst",
                "http://allowed.example/\r\nhttp://both.example/\r\n");
  env.GivenList(ListCategory::kBlocked, "blockedurls.lst",
                "http://blocked.example/\r\nhttp://both.example/\r\nhttps://tracker.example/\r\n");
  env.GivenList(ListCategory::kNotify, "notifyurls.lst", "http://notify.example/\r\n");
  env.GivenKeywords("banner\r\n", "xxx\r\n");
  // Put straight into the table of new addresses, so that a visit finds it already known.
  env.state.lists.AddURL("http://seen.example/", ListCategory::kNew);
}

// kDecideThenRecord: the hold decides and the browser's own navigation event records, as the
// adapter does once the browser tells of its navigations; it ends as one BeforeNavigate2 does,
// except that documents made without a request are not counted (the hold never saw those).
enum class Event { kNavigate, kTitle, kDecideThenRecord };

// One address with its settings and the outcome expected after a single event. The three counts
// are totals, as each case starts with a fresh environment.
struct ScreeningCase {
  const char* name;
  int adMode;
  const char* url;
  bool control;
  std::vector<int> answers;  // one per question expected
  bool refused;
  long accessed, fresh, ads;
  bool recordedAsNew;
};

TEST(NavigationScreeningTest, CasesInBothModesForBothEvents) {
  // The counter of new addresses and the new list are separate matters. A keyword question raises
  // the counter even when the answer blocks, so fresh is 1 while recordedAsNew is false. In mode 2
  // nothing is asked or refused, and a screened address raises the counter even if it is already
  // listed as new.
  const ScreeningCase cases[] = {
      {"allowed loads", 1, "http://allowed.example/a.html", false, {}, false, 1, 0, 0, false},
      {"blocked is refused", 1, "http://blocked.example/ad.gif", false, {}, true, 1, 0, 1, false},
      {"allowed wins over blocked", 1, "http://both.example/", false, {}, false, 1, 0, 0, false},
      {"https blocked is refused",
       1,
       "https://tracker.example/t.js",
       false,
       {},
       true,
       1,
       0,
       1,
       false},
      {"host without slash matches entry with slash",
       1,
       "http://blocked.example",
       false,
       {},
       true,
       1,
       0,
       1,
       false},
      {"questionable answered block", 1, "http://xxx.example/", false, {2}, true, 1, 1, 0, false},
      {"learn answered block", 1, "http://banner.example/", false, {2}, true, 1, 1, 0, false},
      {"already new", 1, "http://seen.example/x", false, {}, false, 1, 0, 0, true},
      {"unknown is recorded", 1, "http://fresh.example/", false, {}, false, 1, 1, 0, true},
      {"unknown https is recorded", 1, "https://fresh.example/", false, {}, false, 1, 1, 0, true},
      {"other schemes are only counted", 1, "about:blank#frame", false, {}, false, 1, 0, 0, false},
      {"control key lets anything through",
       1,
       "http://blocked.example/",
       true,
       {},
       false,
       1,
       0,
       0,
       false},
      {"mode 2 records blocked", 2, "http://blocked.example/", false, {}, false, 1, 1, 0, true},
      {"mode 2 counts known new again", 2, "http://seen.example/", false, {}, false, 1, 1, 0, true},
      {"mode 2 asks nothing", 2, "http://xxx.example/", false, {}, false, 1, 1, 0, true},
      {"mode 2 other schemes", 2, "data:text/plain,hi", false, {}, false, 1, 0, 0, false},
      {"unknown mode acts as 2", 5, "http://blocked.example/", false, {}, false, 1, 1, 0, true},
      {"mode 2 control key", 2, "http://fresh.example/", true, {}, false, 1, 0, 0, false},
  };
  // Indexed by the value of Event, so the order must follow the enumerators.
  const char* const eventNames[] = {" (navigate)", " (title)", " (decide, then record)"};
  for (Event event : {Event::kNavigate, Event::kTitle, Event::kDecideThenRecord}) {
    for (const ScreeningCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + eventNames[static_cast<int>(event)]);
      PolicyEnv env;
      GivenTheUsualLists(env);
      env.state.options.AdMode = static_cast<std::int16_t>(c.adMode);
      env.keyboard.control = c.control;
      for (int answer : c.answers) env.dialog.Answer(answer);
      const std::string key = UrlKey::ForNavigation(c.url);
      const std::size_t newBefore = env.state.lists.Table(ListCategory::kNew).Count();
      bool refused = false;
      if (event == Event::kNavigate) refused = env.Navigate(c.url);
      if (event == Event::kTitle) refused = env.ChangeTitle(c.url) == 1;
      // The two calls split the work of one event. For a blocked address Decide sets refused and
      // counts the ad, and Navigated then adds the access, which gives the same totals as a plain
      // navigation.
      if (event == Event::kDecideThenRecord) {
        env.screening.Decide(c.url, refused);
        env.screening.Navigated(c.url);
      }
      EXPECT_EQ(refused, c.refused);
      const bool requested = UrlKey::IsScreened(key);
      // An address such as about:blank is not screened, so in the split form its access count
      // stays 0 where the other two events give 1.
      EXPECT_EQ(env.state.counters.intURLsAccessed,
                event == Event::kDecideThenRecord && !requested ? 0 : c.accessed);
      EXPECT_EQ(env.state.counters.intNewURLs, c.fresh);
      EXPECT_EQ(env.state.counters.intAdsBlocked, c.ads);
      EXPECT_EQ(env.dialog.asked.size(), c.answers.size());
      EXPECT_EQ(env.state.lists.IsNewURL(key), c.recordedAsNew);
      // These cases are picked by name, so renaming one in the table silently drops this check.
      // Their key is already in the new table, which must not grow even where the counter rises.
      if (std::string(c.name) == "already new" ||
          std::string(c.name) == "mode 2 counts known new again") {
        EXPECT_EQ(env.state.lists.Table(ListCategory::kNew).Count(), newBefore);
      }
      EXPECT_TRUE(env.reporter.reports.empty());
    }
  }
}

// The hold's decision counts and records nothing of an address let go without a question, and the
// browser's event asks nothing and refuses nothing: each does its half once.
TEST(NavigationScreeningTest, TheDecisionRecordsNothingAndTheEventAsksNothing) {
  PolicyEnv env;
  GivenTheUsualLists(env);
  bool cancel = false;
  // An unknown address passes without a trace: neither the access count nor the new list changes
  // until the browser's event comes.
  env.screening.Decide("http://fresh.example/", cancel);
  EXPECT_FALSE(cancel);
  EXPECT_FALSE(env.state.lists.IsNewURL("http://fresh.example/"));
  EXPECT_EQ(env.state.counters.intURLsAccessed, 0);
  // Each of these is on a list or holds a keyword, so the event only counts it as accessed and
  // keeps it off the new list.
  for (const char* url : {"http://notify.example/", "http://xxx.example/", "http://banner.example/",
                          "http://blocked.example/"}) {
    env.screening.Navigated(url);
    EXPECT_FALSE(env.state.lists.IsNewURL(url)) << url;
  }
  EXPECT_TRUE(env.dialog.asked.empty());
  EXPECT_EQ(env.state.counters.intURLsAccessed, 4);
  EXPECT_EQ(env.state.counters.intAdsBlocked, 0) << "refusals count where they are made";
  // The same address told twice is accessed twice and new once.
  env.screening.Navigated("http://fresh.example/a");
  env.screening.Navigated("http://fresh.example/b");
  EXPECT_EQ(env.state.counters.intURLsAccessed, 6);
  EXPECT_EQ(env.state.counters.intNewURLs, 1);
  EXPECT_TRUE(env.reporter.reports.empty());
}

TEST(NavigationScreeningTest, TitleChangeOfAShortLocationIsNotEvenCounted) {
  PolicyEnv env;
  GivenTheUsualLists(env);
  // This location has 8 characters and is ignored, while the same one with its closing slash has 9
  // and is screened. The pair fixes the limit from both sides.
  EXPECT_EQ(env.ChangeTitle("http://a"), 0);
  EXPECT_EQ(env.ChangeTitle(""), 0);
  EXPECT_EQ(env.state.counters.intURLsAccessed, 0);
  EXPECT_EQ(env.ChangeTitle("http://a/"), 0);
  EXPECT_EQ(env.state.counters.intURLsAccessed, 1);
  EXPECT_TRUE(env.state.lists.IsNewURL("http://a/")) << "one-letter hosts are screened";
}

TEST(NavigationScreeningTest, NotifyPromptAnswers) {
  // The flags say on which lists the key stands after the answer. Allow and Block move it off the
  // notify list, while Ok leaves it there and adds an override.
  struct Case {
    int answer;
    bool refused;
    bool allowedAfter, blockedAfter, notifyAfter, overrideAfter;
  } cases[] = {
      {1, false, true, false, false, false},
      {2, false, false, false, true, true},
      {3, true, false, true, false, false},
      {0, true, false, true, false, false},  // closed without an answer: blocked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    PolicyEnv env;
    GivenTheUsualLists(env);
    env.dialog.Answer(c.answer);
    EXPECT_EQ(env.Navigate("http://notify.example/page"), c.refused);
    ASSERT_EQ(env.dialog.asked.size(), 1u);
    EXPECT_EQ(env.dialog.asked[0].display, Display::kNotify);
    EXPECT_EQ(env.dialog.asked[0].message, kNotifyMessage);
    const std::string key = "http://notify.example/";
    EXPECT_EQ(env.state.lists.IsAllowedURL(key), c.allowedAfter);
    EXPECT_EQ(env.state.lists.IsBlockedURL(key), c.blockedAfter);
    EXPECT_EQ(env.state.lists.IsNotifyURL(key), c.notifyAfter);
    EXPECT_EQ(env.state.lists.IsOverrideURL(key), c.overrideAfter);
    // The notify file held just this one entry, so an empty file shows that the move was written
    // to disk and not only made in memory.
    EXPECT_EQ(test::ReadFile(env.ListFile("notifyurls.lst")).empty(), !c.notifyAfter);
    EXPECT_EQ(env.state.counters.intAdsBlocked + env.state.counters.intNewURLs, 0)
        << "a notify answer raises no counter";
    EXPECT_FALSE(env.state.lists.IsNewURL(key));

    // The second visit asks nothing: the answer decides silently.
    EXPECT_EQ(env.Navigate("http://notify.example/other"), c.refused);
    EXPECT_EQ(env.dialog.asked.size(), 1u);
    EXPECT_TRUE(env.reporter.reports.empty());
  }
}

// Ok lives in memory only. It lasts as long as the environment that took the answer and must leave
// no trace in the list files.
TEST(NavigationScreeningTest, OkIsForgottenWithTheRun) {
  PolicyEnv run;
  GivenTheUsualLists(run);
  // Joins the files with a separator, so an entry that moved from one file to another changes the
  // result as well.
  const auto files = [&run] {
    std::string all;
    for (const char* f : {"allowedurls.lst", "blockedurls.lst", "notifyurls.lst"}) {
      all += test::ReadFile(run.ListFile(f)) + "|";
    }
    return all;
  };
  const std::string before = files();
  run.dialog.Answer(2);
  EXPECT_FALSE(run.Navigate("http://notify.example/"));
  EXPECT_EQ(files(), before) << "Ok writes nothing";

  // The program started again over the same folder asks again.
  PolicyEnv restarted({}, run.root);
  restarted.LoadAllLists();
  restarted.dialog.Answer(2);
  EXPECT_FALSE(restarted.Navigate("http://notify.example/"));
  EXPECT_EQ(restarted.dialog.asked.size(), 1u) << "asked again after a restart";
  EXPECT_TRUE(run.reporter.reports.empty());
  EXPECT_TRUE(restarted.reporter.reports.empty());
}

// A move to another list must not lose the address: when the target has no room, the key stays on
// the notify list and in its file.
TEST(NavigationScreeningTest, ANotifyAnswerWhoseTargetIsFullKeepsTheAddressOnNotify) {
  struct Case {
    int answer;
    const char* file;
    std::size_t capacity;
    bool refused;
  } cases[] = {{1, "allowedurls.lst", 100000, false}, {3, "blockedurls.lst", 300000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    PolicyEnv env;
    GivenTheUsualLists(env);
    std::string full;
    // Distinct hosts h0, h1 and so on fill the list exactly to its capacity, leaving no slot for
    // the answered key.
    for (std::size_t i = 0; i < c.capacity; ++i) full += "http://h" + std::to_string(i) + "/\r\n";
    test::WriteFile(env.ListFile(c.file), full);
    // The file was written behind the store's back, so the lists have to be read again before the
    // table is really full.
    env.LoadAllLists();
    env.dialog.Answer(c.answer);
    EXPECT_EQ(env.Navigate("http://notify.example/"), c.refused) << "the answer holds this once";
    EXPECT_TRUE(env.state.lists.IsNotifyURL("http://notify.example/"));
    EXPECT_EQ(test::ReadFile(env.ListFile("notifyurls.lst")), "http://notify.example/\r\n");
    EXPECT_TRUE(test::ReadFile(env.ListFile(c.file)) == full) << "the full list's file changed";
    EXPECT_TRUE(env.reporter.reports.empty());
  }
}

TEST(NavigationScreeningTest, KeywordPromptsOnAKeyMatchingBothLists) {
  // The key matches both keyword lists, so up to two questions follow each other. Block on the
  // first ends the matter and the learn question is never asked. Otherwise the last answer
  // decides, but what the first one filed stays: allow and then block leaves the key both allowed
  // and blocked, and refuses it.
  struct Case {
    const char* name;
    std::vector<int> answers;  // questionable first, then learn
    bool refused;
    bool allowed, blocked, notify, override_;
    long fresh;
  } cases[] = {
      {"questionable allow, learn block", {1, 2}, true, true, true, false, false, 1},
      {"questionable allow, learn allow", {1, 1}, false, true, false, false, false, 1},
      {"questionable notify, learn notify", {3, 3}, false, false, false, true, true, 1},
      {"questionable block", {2}, true, false, true, false, false, 1},
      {"leftover or odd answers block", {0}, true, false, true, false, false, 1},
      {"questionable notify, learn 7 blocks", {3, 7}, true, false, true, true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PolicyEnv env;
    GivenTheUsualLists(env);
    for (int a : c.answers) env.dialog.Answer(a);
    const std::string key = "http://xxx-banner.example/";
    // Mixed case and a page name go in, while the prompts and lists must show the lower-case key
    // without the page.
    EXPECT_EQ(env.Navigate("http://XXX-Banner.example/index.html"), c.refused);
    ASSERT_EQ(env.dialog.asked.size(), c.answers.size());
    EXPECT_EQ(env.dialog.asked[0].message,
              "Hello!  I have detected that you are trying to access a URL which might be "
              "displaying adult oriented materials:  " +
                  key + kSecondText);
    if (c.answers.size() > 1) {
      EXPECT_EQ(env.dialog.asked[1].message,
                "Hello!  I have detected that you are trying to access a URL which might be "
                "displaying advertisements:  " +
                    key + kSecondText);
    }
    for (const auto& q : env.dialog.asked) EXPECT_EQ(q.display, Display::kLearn);
    EXPECT_EQ(env.state.lists.IsAllowedURL(key), c.allowed);
    EXPECT_EQ(env.state.lists.IsBlockedURL(key), c.blocked);
    EXPECT_EQ(env.state.lists.IsNotifyURL(key), c.notify);
    EXPECT_EQ(env.state.lists.IsOverrideURL(key), c.override_);
    // Two questions about one key still count as one new address.
    EXPECT_EQ(env.state.counters.intNewURLs, c.fresh);
    EXPECT_EQ(env.state.lists.IsNewURL(key), !c.refused) << "let through: recorded as new";
    // Later visits ask nothing.
    env.Navigate("http://xxx-banner.example/2.html");
    EXPECT_EQ(env.dialog.asked.size(), c.answers.size());
  }
}

TEST(NavigationScreeningTest, EachSwitchSilencesItsOwnPromptAndEmptyTablesSilenceBoth) {
  const std::string questionable =
      "Hello!  I have detected that you are trying to access a URL "
      "which might be displaying adult";
  const std::string learn =
      "Hello!  I have detected that you are trying to access a URL which "
      "might be displaying advertisements";
  // Each question is answered with 2, Block, so the address is refused exactly when a question was
  // expected.
  struct Case {
    std::int16_t disableQuestionable, disableLearn;
    const char* url;
    std::string asked;  // the opening of the one question, or empty for none
  } cases[] = {
      {1, 0, "http://xxx.example/", ""},
      {1, 0, "http://banner.example/", learn},
      {0, -3, "http://banner.example/", ""},  // any value but 0 switches off
      {0, -3, "http://xxx.example/", questionable},
      {1, 1, "http://xxx-banner.example/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.disableQuestionable) + " " + std::to_string(c.disableLearn) +
                 " " + c.url);
    PolicyEnv env;
    GivenTheUsualLists(env);
    env.state.options.DisableQuestionable = c.disableQuestionable;
    env.state.options.DisableLearn = c.disableLearn;
    if (!c.asked.empty()) env.dialog.Answer(2);
    EXPECT_EQ(env.Navigate(c.url), !c.asked.empty());
    ASSERT_EQ(env.dialog.asked.size(), c.asked.empty() ? 0u : 1u);
    if (!c.asked.empty()) {
      // Searching backwards from position 0 can only match at the start, so this tests how the
      // message begins.
      EXPECT_EQ(env.dialog.asked[0].message.rfind(c.asked, 0), 0u);
    }
  }

  PolicyEnv empty;
  // Empty keyword tables must match nothing, even with both prompts switched on.
  empty.GivenKeywords("", "");
  EXPECT_FALSE(empty.Navigate("http://xxx-banner.example/"));
  EXPECT_TRUE(empty.dialog.asked.empty());
}

// Without anyone to ask, the address passes and nothing is decided for later: no list gains the
// key, and the notify entry remains for a time when someone can answer.
TEST(NavigationScreeningTest, WithNobodyToAskNothingIsAskedOrFiled) {
  for (const char* url :
       {"http://notify.example/a", "http://xxx.example/", "http://banner.example/"}) {
    SCOPED_TRACE(url);
    PolicyEnv env;
    GivenTheUsualLists(env);
    env.dialog.canAsk = false;
    const std::string key = UrlKey::ForNavigation(url);
    EXPECT_FALSE(env.Navigate(url)) << "let through this once";
    // The second visit shows that the first left no override or allowed entry behind, which would
    // also let it pass.
    EXPECT_FALSE(env.Navigate(url)) << "and again, still unasked";
    EXPECT_TRUE(env.dialog.asked.empty());
    EXPECT_FALSE(env.state.lists.IsAllowedURL(key));
    EXPECT_FALSE(env.state.lists.IsBlockedURL(key));
    EXPECT_FALSE(env.state.lists.IsOverrideURL(key));
    EXPECT_EQ(test::ReadFile(env.ListFile("allowedurls.lst")),
              "http://allowed.example/\r\nhttp://both.example/\r\n");
    EXPECT_EQ(test::ReadFile(env.ListFile("notifyurls.lst")), "http://notify.example/\r\n");
    EXPECT_TRUE(env.reporter.reports.empty());
  }
}

TEST(NavigationScreeningTest, EveryQuestionNamesTheKeyItIsAbout) {
  PolicyEnv env;
  GivenTheUsualLists(env);
  // The same number serves both questions but means Ok for the notify one and Block for the
  // keyword one.
  env.dialog.Answer(2);
  env.dialog.Answer(2);
  env.Navigate("http://notify.example/page");
  env.Navigate("http://BANNER.example/x");
  ASSERT_EQ(env.dialog.asked.size(), 2u);
  EXPECT_EQ(env.dialog.asked[0].subject, "http://notify.example/");
  EXPECT_EQ(env.dialog.asked[1].subject, "http://banner.example/");
}

TEST(NavigationScreeningTest, AKeywordFarDownTheNaughtyTableIsFound) {
  PolicyEnv env;
  std::string naughty;
  // The q ends each word, so word700q is not found inside word7000q and the hit has to come from
  // entry 7000 itself.
  for (int i = 1; i <= 10000; ++i) naughty += "word" + std::to_string(i) + "q\r\n";
  env.GivenKeywords("", naughty);
  env.dialog.Answer(2);
  EXPECT_TRUE(env.Navigate("http://www.WORD7000Q.example/"));
  EXPECT_EQ(env.dialog.asked.size(), 1u);
}

TEST(NavigationScreeningTest, AFailingPromptAfterAHitRefusesTheAddress) {
  PolicyEnv env;
  GivenTheUsualLists(env);
  // A script entry holds the answer, an action to run while the question is open, and whether the
  // prompt fails. Here it fails, so the answer 0 is never used.
  env.dialog.script.push_back({0, {}, true});
  EXPECT_TRUE(env.Navigate("http://xxx.example/"));
  EXPECT_EQ(env.reporter.Locations(), std::vector<int>{189});
  // The address is counted as new before the prompt fails, and that count is not taken back.
  EXPECT_EQ(env.state.counters.intNewURLs, 1);
  EXPECT_FALSE(env.state.lists.IsBlockedURL("http://xxx.example/")) << "nothing was filed";

  env.dialog.script.push_back({0, {}, true});
  EXPECT_TRUE(env.Navigate("http://banner.example/"));
  // The failing adult prompt reports 189 and the failing learn prompt 187, in the order of the
  // visits.
  EXPECT_EQ(env.reporter.Locations(), (std::vector<int>{189, 187}));
}

// A failure here lets the address pass, unlike one in a keyword prompt. Nothing is filed, so the
// title change asks again and fails again; 205 is reported for the navigation and 215 for the
// title.
TEST(NavigationScreeningTest, AFailingNotifyPromptLetsTheNavigationThrough) {
  PolicyEnv env;
  GivenTheUsualLists(env);
  env.dialog.script.push_back({0, {}, true});
  EXPECT_FALSE(env.Navigate("http://notify.example/"));
  env.dialog.script.push_back({0, {}, true});
  EXPECT_EQ(env.ChangeTitle("http://notify.example/"), 0);
  EXPECT_EQ(env.reporter.Locations(), (std::vector<int>{205, 215}));
  EXPECT_TRUE(env.state.lists.IsNotifyURL("http://notify.example/"));
}

// A store whose blocked lookup fails the way the store fails: reported there, answered false.
class FailingBlockedLookup : public UrlListStore {
 public:
  // Fills in the reporter and shows the error before it returns false. Since nothing is thrown,
  // the caller cannot tell this from a plain "not blocked".
  bool IsBlockedURL(const std::string&) override {
    reporter_.SetErrorNumber(57);
    reporter_.SetErrorLocation(183);
    reporter_.SetErrorDescription("Device I/O error");
    reporter_.Show();
    return false;
  }
  FailingBlockedLookup(ErrorReporter& reporter, std::string folder)
      : UrlListStore(reporter, std::move(folder)), reporter_(reporter) {}

 private:
  ErrorReporter& reporter_;
};

TEST(NavigationScreeningTest, AFailedLookupAnswersFalseAndTheScreeningGoesOn) {
  // The environment builds its store through this function, which puts the failing lookup in place
  // of the ordinary one.
  PolicyEnv env([](ErrorReporter& reporter, const std::string& folder) {
    return std::make_unique<FailingBlockedLookup>(reporter, folder);
  });
  GivenTheUsualLists(env);
  EXPECT_FALSE(env.Navigate("http://blocked.example/"));
  EXPECT_EQ(env.reporter.Locations(), std::vector<int>{183})
      << "reported by the lookup; the screening reports nothing of its own";
  // With the lookup answering false, the blocked address is treated as an unknown one: it passes
  // and is recorded as new.
  EXPECT_TRUE(env.state.lists.IsNewURL("http://blocked.example/"));
}

TEST(NavigationScreeningTest, FailuresKeepCancelAsItWasAndSkipTheRest) {
  PolicyEnv env;
  GivenTheUsualLists(env);
  // Makes the query for the control key fail. The screening asks for it after counting the access
  // and before looking at any list.
  env.keyboard.fail = true;
  EXPECT_FALSE(env.Navigate("http://blocked.example/"));
  EXPECT_EQ(env.state.counters.intURLsAccessed, 1) << "counted before the failure";
  EXPECT_EQ(env.state.counters.intAdsBlocked, 0);
  // The browser's own event of a navigation, and the hold's decision of it, the same.
  env.screening.Navigated("http://fresh.example/");
  EXPECT_EQ(env.state.counters.intURLsAccessed, 2);
  EXPECT_FALSE(env.state.lists.IsNewURL("http://fresh.example/"));
  bool cancel = false;
  // Decide does not count accesses, so the total stays 2 although this call fails as well.
  env.screening.Decide("http://blocked.example/", cancel);
  EXPECT_FALSE(cancel);
  env.keyboard.fail = false;

  // A window that is gone fails before its location can be read, so this event is not even
  // counted.
  test::FakeBrowserWindow gone("http://blocked.example/");
  gone.gone = true;
  env.screening.TitleChange(gone);
  // The navigation, the browser's event and the decision each report 205; the title change reports
  // 215.
  EXPECT_EQ(env.reporter.Locations(), (std::vector<int>{205, 205, 205, 215}));
  EXPECT_EQ(env.state.counters.intURLsAccessed, 2);
}

TEST(NavigationScreeningTest, AQuestionWhileAnotherIsOpenGetsItsOwnAnswer) {
  PolicyEnv env;
  GivenTheUsualLists(env);
  env.GivenList(ListCategory::kNotify, "notifyurls.lst",
                "http://notify.example/\r\nhttp://second.example/\r\n");
  bool innerCancel = false;
  // While the first question is open, a frame of another window navigates and needs a question.
  env.dialog.script.push_back({2,
                               [&] {
                                 // Runs inside the first question, so this answer goes to the
                                 // inner navigation. 3 is Block for a notify question, while the
                                 // outer question gets its own 2, Ok.
                                 env.dialog.Answer(3);
                                 env.screening.BeforeNavigate2("http://second.example/",
                                                               innerCancel);
                               },
                               false});
  EXPECT_FALSE(env.Navigate("http://notify.example/")) << "the first caller's own answer: Ok";
  EXPECT_TRUE(innerCancel) << "the second caller's own answer: Block URL";
  EXPECT_TRUE(env.state.lists.IsOverrideURL("http://notify.example/"));
  EXPECT_TRUE(env.state.lists.IsBlockedURL("http://second.example/"));
  EXPECT_FALSE(env.state.lists.IsNotifyURL("http://second.example/"));
  EXPECT_TRUE(env.state.lists.IsNotifyURL("http://notify.example/"));
  EXPECT_TRUE(env.reporter.reports.empty());
}

// The dialog keeps its questions open, as the real one does: every event returns at once, and
// each answer is filed and decides its own event when it is given, while later questions wait.
TEST(NavigationScreeningTest, EachNotifyAnswerTakesEffectWhenGivenWhileTheNextQuestionWaits) {
  struct Answer {
    int answer;
    bool refused;
    const char* file;  // the list file the key moves to; null: none
  };
  // Every notify answer with its result. Ok moves the key to no file, so its entry is checked
  // through the override list instead.
  const Answer answers[] = {
      {1, false, "allowedurls.lst"}, {2, false, nullptr}, {3, true, "blockedurls.lst"}};
  const std::string firstKey = "http://first.example/";
  const std::string secondKey = "http://second.example/";
  for (Event event : {Event::kNavigate, Event::kTitle}) {
    for (std::size_t i = 0; i < 3; ++i) {
      const Answer& first = answers[i];
      // Pairs each answer with the next and wraps around: 1 then 2, 2 then 3, 3 then 1. Neighbours
      // always differ, so an answer given to the wrong event shows up.
      const Answer& second = answers[(i + 1) % 3];
      SCOPED_TRACE(std::to_string(first.answer) + " then " + std::to_string(second.answer) +
                   (event == Event::kNavigate ? " (navigate)" : " (title)"));
      PolicyEnv env;
      GivenTheUsualLists(env);
      env.GivenList(ListCategory::kNotify, "notifyurls.lst",
                    firstKey + "\r\n" + secondKey + "\r\n");
      // From here on the dialog stores its questions, and each waits until AnswerHeld is called.
      env.dialog.hold = true;
      const auto later = [&](const std::string& url) {
        return event == Event::kNavigate ? env.NavigateLater(url) : env.ChangeTitleLater(url);
      };
      const auto a = later(firstKey + "a.html");
      const auto b = later(secondKey + "b.html");
      // A moved key must be in the file of its answer and gone from the notify file; finding it in
      // both would mean a move done by half.
      const auto filed = [&](const Answer& answer, const std::string& key) {
        if (answer.file == nullptr) return env.state.lists.IsOverrideURL(key);
        return test::ReadFile(env.ListFile(answer.file)).find(key) != std::string::npos &&
               test::ReadFile(env.ListFile("notifyurls.lst")).find(key) == std::string::npos;
      };
      // Taken says that the event will be decided later. Until then it is not cancelled, and no
      // result has arrived.
      EXPECT_TRUE(a->taken && b->taken);
      EXPECT_FALSE(a->cancel || b->cancel);
      EXPECT_TRUE(a->later.empty() && b->later.empty());
      ASSERT_EQ(env.dialog.held.size(), 2u);

      env.dialog.AnswerHeld(0, first.answer);
      EXPECT_EQ(a->later, std::vector<bool>{first.refused}) << "the first event is decided now";
      EXPECT_TRUE(filed(first, firstKey)) << "and its answer filed now";
      // A refused title change makes its window quit, as the page is already there; a refused
      // navigation only passes on its refusal.
      EXPECT_EQ(a->window.quits, event == Event::kTitle && first.refused ? 1 : 0);
      EXPECT_TRUE(b->later.empty()) << "the second question still waits";
      EXPECT_FALSE(filed(second, secondKey));
      EXPECT_TRUE(env.state.lists.IsNotifyURL(secondKey));

      // Index 0 again: answering the first question took it out of the held ones, so the second
      // has moved up.
      env.dialog.AnswerHeld(0, second.answer);
      EXPECT_EQ(b->later, std::vector<bool>{second.refused});
      EXPECT_TRUE(filed(second, secondKey));
      EXPECT_EQ(b->window.quits, event == Event::kTitle && second.refused ? 1 : 0);
      EXPECT_EQ(a->later.size(), 1u) << "each event is answered once";
      EXPECT_EQ(env.state.counters.intURLsAccessed, 2);
      EXPECT_EQ(env.state.counters.intAdsBlocked + env.state.counters.intNewURLs, 0);
      EXPECT_TRUE(env.reporter.reports.empty());
    }
  }
}

TEST(NavigationScreeningTest, EventsAboutAnAddressAlreadyAskedShareTheOneAnswer) {
  PolicyEnv env;
  GivenTheUsualLists(env);
  env.dialog.hold = true;
  // Taken before the answer, so the later comparison shows exactly one added line even though
  // three events were waiting.
  const std::string blockedBefore = test::ReadFile(env.ListFile("blockedurls.lst"));
  const auto page = env.NavigateLater("http://notify.example/page");
  const auto frame = env.NavigateLater("http://notify.example/frame");
  const auto title = env.ChangeTitleLater("http://notify.example/page");
  EXPECT_EQ(env.dialog.asked.size(), 1u);
  env.dialog.AnswerHeld(0, 3);
  EXPECT_EQ(page->later, std::vector<bool>{true});
  EXPECT_EQ(frame->later, std::vector<bool>{true});
  EXPECT_EQ(title->window.quits, 1);
  EXPECT_EQ(test::ReadFile(env.ListFile("blockedurls.lst")),
            blockedBefore + "http://notify.example/\r\n")
      << "filed once";
  // Sharing the question does not merge the visits: each event counts as an access of its own.
  EXPECT_EQ(env.state.counters.intURLsAccessed, 3);
  EXPECT_EQ(env.state.counters.intAdsBlocked + env.state.counters.intNewURLs, 0);
  EXPECT_TRUE(env.reporter.reports.empty());
}

TEST(NavigationScreeningTest, KeywordAnswersGivenLaterDecideTheEventAfterTheLastOne) {
  // The learn answer decides the event, but the entry filed by the first answer stays. Allow and
  // then block leaves both entries and refuses; notify and then allow leaves both and lets the
  // address through.
  struct Case {
    const char* name;
    int questionable, learn;
    bool refused, allowed, blocked, notify;
  } cases[] = {
      {"allow, then block", 1, 2, true, true, true, false},
      {"notify, then allow", 3, 1, false, true, false, true},
  };
  const std::string key = "http://xxx-banner.example/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolicyEnv env;
    GivenTheUsualLists(env);
    env.dialog.hold = true;
    const auto held = env.NavigateLater("http://xxx-banner.example/index.html");
    EXPECT_TRUE(held->taken);
    env.dialog.AnswerHeld(0, c.questionable);
    ASSERT_EQ(env.dialog.asked.size(), 2u) << "the learn question follows the answer";
    EXPECT_NE(env.dialog.asked[1].message.find("advertisements"), std::string::npos);
    EXPECT_TRUE(held->later.empty()) << "not decided before the learn answer";
    EXPECT_TRUE(env.state.lists.IsAllowedURL(key) || env.state.lists.IsNotifyURL(key))
        << "the first answer is filed at once";
    // The first question has left the held ones, so the learn question is now at index 0.
    env.dialog.AnswerHeld(0, c.learn);
    EXPECT_EQ(held->later, std::vector<bool>{c.refused});
    EXPECT_EQ(env.state.lists.IsAllowedURL(key), c.allowed);
    EXPECT_EQ(env.state.lists.IsBlockedURL(key), c.blocked);
    EXPECT_EQ(env.state.lists.IsNotifyURL(key), c.notify);
    EXPECT_EQ(env.state.lists.IsNewURL(key), !c.refused);
    EXPECT_EQ(env.state.counters.intNewURLs, 1);
    EXPECT_TRUE(env.reporter.reports.empty());
  }
}

TEST(NavigationScreeningTest, AnAnswerThatComesAfterItsWindowWentIsFiledAndTheRefusalReported) {
  PolicyEnv env;
  GivenTheUsualLists(env);
  env.dialog.hold = true;
  const auto title = env.ChangeTitleLater("http://notify.example/");
  // An event that cannot wait goes on; its answer is still filed when it comes.
  bool cancel = false;
  // This form of the event has only the cancel flag and no way to be told later, so it returns
  // uncancelled while its question stays open.
  env.screening.BeforeNavigate2("http://banner.example/", cancel);
  EXPECT_FALSE(cancel);
  title->window.gone = true;
  // Both answers mean Block: 3 for the notify question, and then 2 for the keyword question that
  // has moved up to index 0.
  env.dialog.AnswerHeld(0, 3);
  env.dialog.AnswerHeld(0, 2);
  EXPECT_TRUE(env.state.lists.IsBlockedURL("http://notify.example/"));
  EXPECT_TRUE(env.state.lists.IsBlockedURL("http://banner.example/"));
  // Only the title change reports, because its refusal has to reach a window that is gone. The
  // other event had already gone on, so its late Block is filed without a report.
  EXPECT_EQ(env.reporter.Locations(), std::vector<int>{215});
}

}  // namespace
}  // namespace gobbleroo
