/*
 * Checks which requests and pages RequestVeto refuses, over lists that GivenLists puts into a
 * fresh PolicyEnv. Tables of addresses go through Refuses, which counts a refusal, and through
 * RefusesPage, which leaves the counters alone. The veto shares the environment's state and
 * reporter, so the tests read its effects there after the call. A store whose blocked lookup
 * throws shows that a failure ends in a report and a request let through.
 */
#include "PolicyFixture.h"
#include "core/policy/RequestVeto.h"
#include "core/policy/UrlKey.h"

namespace gobbleroo {
namespace {

using test::PolicyEnv;

// both.example sits on ALLOWED and on BLOCKED to settle which list wins. own.example is allowed
// too, but the cases use it as a page and not as a request.
void GivenLists(PolicyEnv& env) {
  env.GivenList(ListCategory::kAllowed, "allowedurls.lst",
                "http://allowed.example/\r\nhttp://both.example/\r\nhttp://own.example/\r\n");
  env.GivenList(ListCategory::kBlocked, "blockedurls.lst",
                "http://ads.example/\r\nhttp://both.example/\r\nhttps://tracker.example/\r\n");
  env.GivenList(ListCategory::kNotify, "notifyurls.lst", "http://notify.example/\r\n");
  env.GivenKeywords("banner\r\n", "xxx\r\n");
}

TEST(RequestVetoTest, OnlyBlockedKeysAreRefusedAndNothingElseChanges) {
  struct Case {
    const char* name;
    int adMode;
    const char* url;
    const char* page;
    bool refused;
  };
  const Case cases[] = {
      {"blocked script", 1, "http://ads.example/a.js", "http://site.example/", true},
      {"blocked host in capitals", 1, "http://ADS.example/pixel.gif", "http://site.example/", true},
      {"https tracker", 1, "https://tracker.example/t", "http://site.example/", true},
      {"web socket of a blocked host", 1, "ws://ads.example/feed", "http://site.example/", true},
      {"page not known", 1, "http://ads.example/a.js", "", true},
      {"allowed wins over blocked", 1, "http://both.example/a.js", "http://site.example/", false},
      {"page of its own allowed", 1, "http://ads.example/a.js", "http://own.example/x", false},
      {"same host as a blocked page", 1, "http://ads.example/a.js", "http://ads.example/", true},
      {"unknown host", 1, "http://cdn.example/lib.js", "http://site.example/", false},
      {"notify host never asks", 1, "http://notify.example/i.png", "http://site.example/", false},
      {"keyword host never asks", 1, "http://banner.example/b.gif", "http://site.example/", false},
      {"ads not blocked", 2, "http://ads.example/a.js", "http://site.example/", false},
      {"data address", 1, "data:image/png;base64,AA", "http://site.example/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new environment for each case starts the counters at zero, so the count expected below is
    // 1 or 0 and not a running total.
    PolicyEnv env;
    GivenLists(env);
    env.state.options.AdMode = static_cast<std::int16_t>(c.adMode);
    RequestVeto veto(env.state, env.reporter);
    EXPECT_EQ(veto.Refuses(c.url, c.page), c.refused);
    EXPECT_EQ(env.state.counters.intAdsBlocked, c.refused ? 1 : 0);
    EXPECT_EQ(env.state.counters.intURLsAccessed + env.state.counters.intNewURLs, 0);
    // An unlisted host such as cdn.example must leave no trace on NEW: asking the veto looks an
    // address up without recording it.
    EXPECT_FALSE(env.state.lists.IsNewURL(UrlKey::ForRequest(c.url)));
    EXPECT_TRUE(env.dialog.asked.empty());
    EXPECT_EQ(test::ReadFile(env.ListFile("blockedurls.lst")),
              "http://ads.example/\r\nhttp://both.example/\r\nhttps://tracker.example/\r\n");
    EXPECT_TRUE(env.reporter.reports.empty());
  }
}

// What the browser's rules refuse of pages, asked when the browser shows its error page for one:
// the same refusal with the page as its own window, and the asking counts nothing.
TEST(RequestVetoTest, APageIsRefusedByItsOwnAddressAndTheAskingCountsNothing) {
  const struct {
    const char* url;
    int adMode;
    bool refused;
  } cases[] = {
      {"http://ads.example/landing", 1, true},  {"http://ADS.example/", 1, true},
      {"http://both.example/", 1, false},       {"http://allowed.example/", 1, false},
      {"http://notify.example/", 1, false},     {"http://cdn.example/", 1, false},
      {"http://ads.example/landing", 2, false}, {"chrome-error://chromewebdata/", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    PolicyEnv env;
    GivenLists(env);
    env.state.options.AdMode = static_cast<std::int16_t>(c.adMode);
    RequestVeto veto(env.state, env.reporter);
    EXPECT_EQ(veto.RefusesPage(c.url), c.refused);
    EXPECT_EQ(env.state.counters.intAdsBlocked + env.state.counters.intURLsAccessed +
                  env.state.counters.intNewURLs,
              0);
    EXPECT_TRUE(env.reporter.reports.empty());
  }
}

// A lookup that fails in a way the store never does: the veto's own trap reports it.
class ThrowingBlockedLookup : public UrlListStore {
 public:
  using UrlListStore::UrlListStore;
  // The veto asks about blocked addresses through this virtual method, so replacing it alone is
  // enough to make both Refuses and RefusesPage fail.
  bool IsBlockedURL(const std::string&) override {
    throw Failure(Failure::kInternalError, "table gone");
  }
};

// Refusals of the browser's rules are counted, documents among them also as accessed; a refusal
// taken back (the user's Control-click let the page through after all) is counted off again.
TEST(RequestVetoTest, RefusalsOfTheBrowserAreCountedAndTakenBack) {
  PolicyEnv env;
  RequestVeto veto(env.state, env.reporter);
  // Three refusals, one of them a document, give 3 blocked and 1 accessed; the call with -1 and -1
  // then leaves 2 and 0.
  veto.RefusedByBrowser(3, 1);
  EXPECT_EQ(env.state.counters.intAdsBlocked, 3);
  EXPECT_EQ(env.state.counters.intURLsAccessed, 1);
  veto.RefusedByBrowser(-1, -1);
  EXPECT_EQ(env.state.counters.intAdsBlocked, 2);
  EXPECT_EQ(env.state.counters.intURLsAccessed, 0);
}

TEST(RequestVetoTest, AFailureIsReportedAndLetsTheRequestThrough) {
  // The environment takes a factory for its store, which is how the throwing lookup gets in under
  // an otherwise ordinary setup.
  PolicyEnv env([](ErrorReporter& reporter, const std::string& folder) {
    return std::make_unique<ThrowingBlockedLookup>(reporter, folder);
  });
  GivenLists(env);
  RequestVeto veto(env.state, env.reporter);
  EXPECT_FALSE(veto.Refuses("http://ads.example/a.js", "http://site.example/"));
  EXPECT_EQ(env.reporter.Locations(), std::vector<int>{303});
  EXPECT_FALSE(veto.RefusesPage("http://ads.example/"));
  // Locations accumulates, so the second 303 comes from RefusesPage.
  EXPECT_EQ(env.reporter.Locations(), (std::vector<int>{303, 303}));
  EXPECT_EQ(env.state.counters.intAdsBlocked, 0);
}

}  // namespace
}  // namespace gobbleroo
