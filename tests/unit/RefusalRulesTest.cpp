/*
 * Checks the refusal rules built for the browser against the program's own veto, how they change
 * when a list changes, and the holds built for documents that need the user. GivenLists fills a
 * PolicyEnv with block and allow entries; the first test then puts the same requests to
 * RequestVeto and to RulesRefuse, a small model of the browser's matching that relies on HostOf.
 * The other two tests build rules straight from the environment's state, change a list or an
 * option, and build again to compare. Order matters there: versions and rules must be taken before
 * the change they are compared across.
 */
#include <algorithm>
#include <regex>
#include <sstream>

#include "PolicyFixture.h"
#include "core/policy/RefusalRules.h"
#include "core/policy/RequestVeto.h"

namespace gobbleroo {
namespace {

using test::PolicyEnv;

// Cuts the host out of an absolute URL, dropping scheme, port and path. The URL must contain
// "://", since the result of find is used unchecked. With no port or path, end is npos and substr
// takes the rest of the string.
std::string HostOf(const std::string& url) {
  const std::size_t start = url.find("://") + 3;
  const std::size_t end =
      url[start] == '[' ? url.find(']', start) + 1 : url.find_first_of(":/", start);
  return url.substr(start, end - start);
}

// The rules applied as the browser applies them: a rule matches an address whose host is one of its
// hosts or under one, by its prefix or its pattern; the rule of highest priority decides, and a
// window's address allowed lets every request of the window through.
bool RulesRefuse(const std::vector<RefusalRule>& rules, const std::string& request,
                 const std::string& page) {
  // Takes the URL to test as a parameter because a page rule is matched against the window's
  // address and the other rules against the request.
  const auto matches = [](const RefusalRule& rule, const std::string& url) {
    const std::string host = HostOf(url);
    bool listed = false;
    // rule.hosts holds one host per line; a rule with no hosts matches nothing.
    std::istringstream lines(rule.hosts);
    for (std::string h; std::getline(lines, h);) {
      // A host under h must be longer than h, which also keeps the subtraction from wrapping, and
      // must have a dot just before the shared ending. So sub.ads.example is under ads.example,
      // while notads.example ends in the same letters but has a "t" there and is not.
      listed = listed || host == h ||
               (host.size() > h.size() && host.compare(host.size() - h.size(), h.size(), h) == 0 &&
                host[host.size() - h.size() - 1] == '.');
    }
    if (!listed) return false;
    // Being listed is not enough; the prefix or pattern must agree too, which is where scheme and
    // port can count. A URL shorter than the prefix simply compares unequal.
    if (rule.pattern.empty()) return url.compare(0, rule.urlPrefix.size(), rule.urlPrefix) == 0;
    // The search may match anywhere in the URL, so a pattern has to carry its own anchors, and
    // letter case is ignored.
    return std::regex_search(url, std::regex(rule.pattern, std::regex::icase));
  };
  // Zero stands for no matching rule so far, which leaves the request let through.
  int best = 0;
  bool refused = false;
  for (const RefusalRule& rule : rules) {
    const bool onPage = rule.action == RefusalRule::Action::kAllowPage;
    // The numeric value of the action is its priority, so the order of the enumerators matters.
    // Adding 1 lifts an action of value 0 above the starting value of best.
    const int priority = static_cast<int>(rule.action) + 1;
    // Rules of equal priority have the same action, so once one has matched, the rest need no
    // matching and the order of the rules cannot alter the result.
    if (priority > best && matches(rule, onPage ? page : request)) {
      best = priority;
      refused = rule.action == RefusalRule::Action::kRefuse;
    }
  }
  return refused;
}

void GivenLists(PolicyEnv& env) {
  env.GivenList(
      ListCategory::kBlocked, "blockedurls.lst",
      "http://ads.example/\r\nhttp://ads.example:8080/\r\nhttps://tracker.example/\r\n"
      "http://both.example/\r\nhttp://short.example/x\r\nhttp://noslash.example\r\nhttp://"
      "*.AdNet.example/\r\n"
      "https://*.secure-ads.example/\r\nhttp://127.0.0.1:9000/\r\nhttp://a.b.c.example/\r\n"
      "http://Upper.example/\r\nhttp://bad host/\r\nhttp://ads.example/path/\r\n"
      "http://user@login.example/\r\nHTTPS://Caps.Example:8443/\r\nhttp://both2.example/\r\n"
      "http://[2001:DB8::1]:9000/\r\nhttp://[::1]/\r\nhttp://*.10.0.0.5/\r\n");
  // These entries are exercised both as request hosts and as pages: both.example is also blocked,
  // and x.adnet.example is an exception under a blocked wildcard, while own.example lets through
  // what its pages request.
  env.GivenList(ListCategory::kAllowed, "allowedurls.lst",
                "http://both.example/\r\nhttp://own.example/\r\nhttp://x.adnet.example/\r\n"
                "http://*.friend.example/\r\nHTTP://BOTH2.EXAMPLE/\r\nhttp://Mine.example/\r\n");
}

// Whatever the veto would refuse of a request that is no document, web sockets included, the
// browser's rules refuse, and nothing more.
TEST(RefusalRulesTest, TheRulesRefuseTheRequestsTheVetoWould) {
  // The expected answer is shared by the veto and the rules.
  struct Case {
    const char* request;
    const char* page;
    bool refused;
  };
  const Case cases[] = {
      {"ws://ads.example/feed", "http://site.example/", true},
      {"wss://ads.example/feed", "http://site.example/", false},
      {"ws://ads.example:8080/feed", "http://site.example/", true},
      {"ws://ads.example:8081/feed", "http://site.example/", false},
      {"ws://sub.ads.example/feed", "http://site.example/", false},
      {"ws://adsxexample/feed", "http://site.example/", false},
      {"ws://notads.example/feed", "http://site.example/", false},
      {"wss://tracker.example/t", "http://site.example/", true},
      {"ws://tracker.example/t", "http://site.example/", false},
      {"ws://short.example/", "http://site.example/", true},
      {"ws://noslash.example/", "http://site.example/", false},
      {"ws://adnet.example/", "http://site.example/", true},
      {"ws://deep.down.adnet.example:81/", "http://site.example/", true},
      {"wss://deep.adnet.example/", "http://site.example/", false},
      {"ws://x.adnet.example/", "http://site.example/", false},
      {"ws://y.x.adnet.example/", "http://site.example/", true},
      {"wss://a.secure-ads.example/", "http://site.example/", true},
      {"ws://127.0.0.1:9000/", "http://site.example/", true},
      {"ws://127.0.0.1:900/", "http://site.example/", false},
      {"ws://a.b.c.example/", "http://site.example/", true},
      {"ws://b.c.example/", "http://site.example/", false},
      {"ws://x.a.b.c.example/", "http://site.example/", false},
      // Entries written in capitals match in any letter case, as the lists do.
      {"ws://upper.example/", "http://site.example/", true},
      {"http://upper.example/x", "http://site.example/", true},
      {"wss://caps.example:8443/x", "http://site.example/", true},
      {"https://caps.example:8443/x", "http://site.example/", true},
      {"https://caps.example/x", "http://site.example/", false},
      {"http://both2.example/x", "http://site.example/", false},
      {"http://ads.example/x", "http://mine.example/page", false},
      {"ws://login.example/", "http://site.example/", false},
      {"ws://both.example/", "http://site.example/", false},
      {"ws://ads.example/feed", "http://own.example/page", false},
      {"ws://ads.example/feed", "http://own.example:81/page", true},
      {"ws://ads.example/feed", "http://my.friend.example/", false},
      {"ws://ads.example/feed", "https://my.friend.example/", true},
      {"ws://ads.example/feed", "http://ads.example/", true},
      {"http://ads.example/banner.png", "http://site.example/", true},
      {"https://ads.example/banner.png", "http://site.example/", false},
      {"http://ads.example:8080/banner.png", "http://site.example/", true},
      {"http://sub.ads.example/banner.png", "http://site.example/", false},
      {"https://tracker.example/t.js", "http://site.example/", true},
      {"http://tracker.example/t.js", "http://site.example/", false},
      {"http://deep.down.adnet.example:81/x", "http://site.example/", true},
      {"https://deep.adnet.example/x", "http://site.example/", false},
      {"https://a.secure-ads.example/x", "http://site.example/", true},
      {"http://a.secure-ads.example/x", "http://site.example/", false},
      {"http://x.adnet.example/x", "http://site.example/", false},
      {"http://127.0.0.1:9000/x", "http://site.example/", true},
      {"http://both.example/x", "http://site.example/", false},
      {"http://ads.example/x", "http://own.example/page", false},
      {"http://ads.example/x", "http://my.friend.example/", false},
      {"ftp://ads.example/x", "http://site.example/", false},
      {"httpx://ads.example/x", "http://site.example/", false},
      // An IPv4 address in its IPv6 spelling, as the browser writes it.
      {"ws://[::ffff:7f00:1]:9000/", "http://site.example/", true},
      {"http://[::ffff:7f00:1]:9000/x", "http://site.example/", true},
      {"ws://[::ffff:7f00:1]:900/", "http://site.example/", false},
      {"ws://[::ffff:7f00:2]:9000/", "http://site.example/", false},
      {"ws://[::ffff:0:0]:9000/", "http://site.example/", false},
      // Hosts written as IPv6 addresses, as the browser writes them.
      {"http://[2001:db8::1]:9000/x", "http://site.example/", true},
      {"ws://[2001:db8::1]:9000/", "http://site.example/", true},
      {"http://[2001:db8::1]:9001/x", "http://site.example/", false},
      {"http://[2001:db8::1]/x", "http://site.example/", false},
      {"http://[2001:db8::2]:9000/x", "http://site.example/", false},
      {"http://[::1]/x", "http://site.example/", true},
      {"http://[::1]:81/x", "http://site.example/", false},
      {"https://[::1]/x", "http://site.example/", false},
      {"http://10.0.0.5/x", "http://site.example/", true},
      {"http://10.0.0.5:81/x", "http://site.example/", true},
      {"http://[::ffff:a00:5]/x", "http://site.example/", true},
      {"http://[::ffff:a00:5]:81/x", "http://site.example/", true},
      {"http://[::ffff:a00:6]/x", "http://site.example/", false},
  };
  PolicyEnv env;
  GivenLists(env);
  RequestVeto veto(env.state, env.reporter);
  // Built once for the whole table, as the lists do not change while it runs.
  const std::vector<RefusalRule> rules = veto.RefusalRules();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.request) + " on " + c.page);
    // Both are held to the written answer rather than to each other, so an error they share still
    // fails.
    EXPECT_EQ(veto.Refuses(c.request, c.page), c.refused);
    EXPECT_EQ(RulesRefuse(rules, c.request, c.page), c.refused);
  }
  // Even the malformed entries, such as the one with a space in its host, lead to no error report.
  EXPECT_TRUE(env.reporter.reports.empty());

  // With ad blocking off no rules are built, although the lists are still loaded.
  env.state.options.AdMode = static_cast<std::int16_t>(AdBlocking::kNone);
  EXPECT_TRUE(veto.RefusalRules().empty());
}

// One list change touches one rule, so the browser gets only that rule again; the version tells
// when to ask.
TEST(RefusalRulesTest, AChangeTouchesOnlyTheShareOfItsHost) {
  PolicyEnv env;
  std::string blocked;
  // Three full shares of distinct hosts, enough to need several rules.
  for (int i = 0; i < 3 * static_cast<int>(RefusalRules::kShare); ++i) {
    blocked += "http://host" + std::to_string(i) + ".example/\r\n";
  }
  env.GivenList(ListCategory::kBlocked, "blockedurls.lst", blocked);
  const std::uint64_t version = RefusalRules::Version(env.state);
  const std::vector<RefusalRule> before = RefusalRules::Build(env.state);
  // The hosts spread over four rules, on average three quarters of kShare in each, which leaves
  // room for one more host without a new split. The assertion also guards the indexing of before
  // further down.
  ASSERT_EQ(before.size(), 4u);
  for (const RefusalRule& rule : before) EXPECT_LE(rule.hostCount, RefusalRules::kShare);

  env.state.lists.AddURL("http://added.example/", ListCategory::kBlocked);
  EXPECT_NE(RefusalRules::Version(env.state), version);
  const std::vector<RefusalRule> after = RefusalRules::Build(env.state);
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Names must stay in place, since the digests are compared index by index.
    EXPECT_EQ(after[i].name, before[i].name);
    // The digest stands in for a rule's content: an unchanged digest means the browser can keep
    // the rule it has.
    changed += after[i].digest != before[i].digest ? 1 : 0;
  }
  EXPECT_EQ(changed, 1);
}

// The documents that need the user: a hold and a twin refusing posts for each notify host not let
// through in this run and for each keyword whose question is on, written once whatever its case;
// a keyword the browser's plain filter cannot take is left to the program.
TEST(RefusalRulesTest, HoldsCoverNotifyHostsNotLetThroughAndKeywordsWhoseQuestionIsOn) {
  PolicyEnv env;
  env.state.options.AdMode = static_cast<std::int16_t>(AdBlocking::kAllExceptAllowed);
  env.GivenList(ListCategory::kNotify, "notifyurls.lst",
                "http://notify.example/\r\nhttp://ok.example/\r\nhttp://*.watch.example/\r\n");
  // From the learn list only casino should survive, once for its two spellings; "bad|" and "sp
  // ace" are the keywords left to the program.
  env.GivenKeywords("casino\r\nCASINO\r\nbad|\r\nsp ace\r\n", "poker\r\n");
  env.state.lists.AddURL("http://ok.example/", ListCategory::kOverride);
  // Builds the holds afresh from the current state on each call, so it can be repeated after every
  // change below.
  const auto held = [&] {
    std::vector<std::string> found;
    for (const RefusalRule& rule : RefusalRules::BuildHolds(env.state)) {
      // An action of another kind shows up as "? " and fails the comparison instead of being
      // dropped.
      const char* kind = rule.action == RefusalRule::Action::kHold         ? "hold "
                         : rule.action == RefusalRule::Action::kRefusePost ? "post "
                                                                           : "? ";
      // Hosts end in a line break, so the keyword is given one too; both then end in a space, as
      // in "hold casino ".
      std::string what = rule.keyword.empty() ? rule.hosts : rule.keyword + "\n";
      std::replace(what.begin(), what.end(), '\n', ' ');
      found.push_back(kind + what);
    }
    // Sorting keeps the expected lists independent of the order in which the rules are built.
    std::sort(found.begin(), found.end());
    return found;
  };
  // Four subjects with two rules each. The wildcard entry appears as plain watch.example, because
  // a rule also covers the hosts under its own; ok.example is missing because of its override.
  EXPECT_EQ(held(),
            (std::vector<std::string>{"hold casino ", "hold notify.example ", "hold poker ",
                                      "hold watch.example ", "post casino ", "post notify.example ",
                                      "post poker ", "post watch.example "}));
  const std::uint64_t before = RefusalRules::HoldsVersion(env.state);
  // Switching off the learn question removes casino but keeps poker, which comes from the naughty
  // list. The version has to follow options as well as lists, or the browser would keep outdated
  // holds.
  env.state.options.DisableLearn = 1;
  EXPECT_NE(RefusalRules::HoldsVersion(env.state), before);
  EXPECT_EQ(held(), (std::vector<std::string>{"hold notify.example ", "hold poker ",
                                              "hold watch.example ", "post notify.example ",
                                              "post poker ", "post watch.example "}));
  // With notify.example overridden, watch.example and poker remain, two rules each.
  env.state.lists.AddURL("http://notify.example/", ListCategory::kOverride);
  EXPECT_EQ(held().size(), 4u);
  env.state.options.AdMode = static_cast<std::int16_t>(AdBlocking::kNone);
  EXPECT_TRUE(held().empty()) << "nothing is asked while ads are not blocked";
}

}  // namespace
}  // namespace gobbleroo
