// The refusal rules as the browser itself matches them: the extension is written with a few rules
// of each kind and its worker is asked, by the browser's own matcher, what each would do to a
// request of each type.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <memory>
#include <string>

#include "browser/cdp/CdpSession.h"
#include "browser/cdp/ChromiumLauncher.h"
#include "browser/cdp/GuardExtension.h"
#include "support/BrowserFlags.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {
namespace {

RefusalRule Rule(RefusalRule::Action action, const char* host) {
  RefusalRule rule;
  rule.name = host;
  rule.action = action;
  rule.urlPrefix = "http://";
  rule.hosts = std::string(host) + "\n";
  rule.hostCount = 1;
  rule.digest = 1;
  return rule;
}

// In the form the rules of addresses in brackets take: the host list names the address, the pattern
// holds the port.
RefusalRule Bracketed(const char* hosts, const char* port) {
  RefusalRule rule = Rule(RefusalRule::Action::kRefuse, hosts);
  rule.urlPrefix.clear();
  rule.pattern = std::string("^(?:http|ws)://\\[[0-9a-f:]+\\]") + port + "/";
  rule.hosts = hosts;
  return rule;
}

RefusalRule Keyword(RefusalRule::Action action, const char* word) {
  RefusalRule rule;
  rule.name = word;
  rule.action = action;
  rule.keyword = word;
  rule.digest = 1;
  return rule;
}

class BrowserRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString folder =
        GuardExtension::FolderIn(QString::fromStdString(dir.Path()) + "/profile");
    // Numbered as the guard numbers them: refusing rules odd.
    QByteArray ruleset = "[";
    const struct {
      RefusalRule rule;
      int number;
    } rules[] = {{Rule(RefusalRule::Action::kRefuse, "ads.localhost"), 1},
                 {Rule(RefusalRule::Action::kLetThrough, "ok.ads.localhost"), 2},
                 {Rule(RefusalRule::Action::kAllowPage, "site.localhost"), 4},
                 {Rule(RefusalRule::Action::kAllowPage, "ok.ads.localhost"), 6},
                 {Bracketed("[2001:db8::1]\n[::ffff:7f00:1]\n", ":9000"), 5},
                 {Bracketed("[::1]\n", ""), 7},
                 {Bracketed("[::ffff:a00:5]\n", "(?::[0-9]+)?"), 9},
                 {Rule(RefusalRule::Action::kHold, "notify.localhost"), 8},
                 {Rule(RefusalRule::Action::kRefusePost, "notify.localhost"), 10},
                 {Keyword(RefusalRule::Action::kHold, "casino"), 12},
                 {Keyword(RefusalRule::Action::kRefusePost, "casino"), 14}};
    for (const auto& r : rules) {
      if (ruleset.size() > 1) ruleset += ',';
      GuardExtension::AppendRule(ruleset, r.rule, r.number, true, GuardExtension::HoldPage(folder));
    }
    ruleset += ']';
    std::vector<QByteArray> rulesets(GuardExtension::kRulesets, "[]");
    rulesets[0] = ruleset;
    ChromiumLauncher::Options options;
    options.profileDir = QString::fromStdString(dir.Path()) + "/profile";
    options.extraFlags = TestBrowserFlags();
    options.extensionDir = folder;
    launcher = std::make_unique<ChromiumLauncher>(options, reporter);
    launcher->writeExtension = [folder, rulesets] {
      GuardExtension::Write(folder, rulesets, QStringLiteral("t"));
    };
    transport = launcher->Start();
    ASSERT_TRUE(transport);
    transport->onMessage = [this](const QByteArray& bytes) {
      session.TakeReply(CdpMessage::Decode(bytes));
    };
    session.Open(*transport);
    const QString origin = QStringLiteral("chrome-extension://") + GuardExtension::Id(folder) + '/';
    // The worker: found among the targets, then attached.
    QString target;
    ASSERT_TRUE(WaitUntil(
        [&] {
          bool asked = false;
          session.Command("Target.getTargets", {}, {}, [&](const CdpMessage& reply) {
            for (const auto& t : reply.result.value("targetInfos").toArray()) {
              const QJsonObject info = t.toObject();
              if (info.value("type").toString() == "service_worker" &&
                  info.value("url").toString().startsWith(origin)) {
                target = info.value("targetId").toString();
              }
            }
            asked = true;
          });
          WaitUntil([&] { return asked; }, 5000);
          return !target.isEmpty();
        },
        30000));
    session.Command(
        "Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, {},
        [this](const CdpMessage& reply) { worker = reply.result.value("sessionId").toString(); });
    ASSERT_TRUE(WaitUntil([&] { return !worker.isEmpty(); }));
    // Its script may still be starting.
    ASSERT_TRUE(WaitUntil([&] { return Evaluate("typeof self.gobbleroo") == "object"; }))
        << Evaluate("typeof chrome");
  }
  void TearDown() override {
    if (launcher) launcher->Stop(transport.get());
  }

  // The numbers of the rules the browser would apply to a request of type to url (in tab, when
  // given; by method), as text.
  std::string Matched(const char* url, const char* type, const QString& tab = QStringLiteral("-1"),
                      const char* method = "get") {
    return Evaluate(QStringLiteral("chrome.declarativeNetRequest.testMatchOutcome({url: '%1', "
                                   "type: '%2', tabId: %3, method: '%4'})"
                                   ".then((o) => o.matchedRules.map((r) => r.ruleId).join(' '))")
                        .arg(QLatin1String(url), QLatin1String(type), tab, QLatin1String(method)));
  }
  // What expression gives in the worker, as text; what went wrong, when it throws.
  std::string Evaluate(const QString& expression) {
    std::string matched = "(no answer)";
    bool done = false;
    session.Command("Runtime.evaluate",
                    {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
                    worker, [&](const CdpMessage& reply) {
                      const QJsonObject result = reply.result.value("result").toObject();
                      matched = reply.failed ? reply.errorMessage.toStdString()
                                : result.contains("value")
                                    ? result.value("value").toString().toStdString()
                                    : QJsonDocument(reply.result).toJson().toStdString();
                      done = true;
                    });
    WaitUntil([&] { return done; });
    return matched;
  }

  TempDir dir;
  RecordingReporter reporter;
  std::unique_ptr<ChromiumLauncher> launcher;
  std::unique_ptr<PipeTransport> transport;
  CdpSession session;
  QString worker;
};

// A page or a frame of a blocked host is refused like an image of it, unless its own address is
// allowed; a frame the rules let go in a window whose address is allowed is the program's
// (testMatchOutcome knows no window).
TEST_F(BrowserRulesTest, PagesAndFramesAreRefusedByTheirOwnAddressLikeEverythingElse) {
  const struct {
    const char* url;
    const char* type;
    const char* matched;
  } cases[] = {
      {"http://ads.localhost/banner.gif", "image", "1"},
      {"http://x.ads.localhost:8080/s.js", "script", "1"},
      {"http://ads.localhost/frame", "sub_frame", "1"},
      {"http://ads.localhost/", "main_frame", "1"},
      {"http://x.ads.localhost:8080/landing?a=1", "main_frame", "1"},
      {"http://ads.localhost/feed", "websocket", "1"},
      {"http://ads.localhost/log", "ping", "1"},
      {"https://ads.localhost/", "sub_frame", ""},  // another scheme, another rule
      {"https://ads.localhost/", "main_frame", ""},
      {"http://ok.ads.localhost/", "image", "2"},
      {"http://ok.ads.localhost/frame", "sub_frame", "2"},
      {"http://ok.ads.localhost/", "main_frame", "6"},
      {"http://site.localhost/", "main_frame", "4"},
      {"http://site.localhost/frame", "sub_frame", ""},
      {"http://other.localhost/", "sub_frame", ""},
      {"http://other.localhost/", "main_frame", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Matched(c.url, c.type), c.matched) << c.url << " as " << c.type;
  }
  EXPECT_TRUE(reporter.reports.empty());
}

// Hosts written as IPv6 addresses, and IPv4 addresses in their IPv6 spelling, are named in brackets
// in the rules' host lists, as the browser writes them in addresses.
TEST_F(BrowserRulesTest, HostsInBracketsAreRefusedOnTheirPortOnly) {
  const struct {
    const char* url;
    const char* type;
    const char* matched;
  } cases[] = {
      {"http://[2001:db8::1]:9000/banner.gif", "image", "5"},
      {"ws://[2001:db8::1]:9000/feed", "websocket", "5"},
      {"http://[2001:db8::1]:9000/frame", "sub_frame", "5"},
      {"http://[2001:db8::1]:9001/banner.gif", "image", ""},
      {"http://[2001:db8::1]/banner.gif", "image", ""},
      {"http://[2001:db8::2]:9000/banner.gif", "image", ""},
      {"http://[::ffff:7f00:1]:9000/banner.gif", "image", "5"},
      {"http://127.0.0.1:9000/banner.gif", "image", ""},
      {"http://[::1]/s.js", "script", "7"},
      {"http://[::1]:81/s.js", "script", ""},
      {"http://[::1]/", "main_frame", "7"},
      {"http://[::ffff:a00:5]/x", "xmlhttprequest", "9"},
      {"http://[::ffff:a00:5]:81/x", "xmlhttprequest", "9"},
      {"http://[::ffff:a00:6]/x", "xmlhttprequest", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Matched(c.url, c.type), c.matched) << c.url << " as " << c.type;
  }
  EXPECT_TRUE(reporter.reports.empty());
}

// The user's Control-click let a page the rules refused through: the allowance names that page in
// the tab it was refused in, and nothing else; it goes once the page was asked for again. Its
// refusal is not counted, or said to be counted when the program took the count already.
TEST_F(BrowserRulesTest, AOneOffAllowanceLetsOnlyThatPageInThatTabLoadOnce) {
  const char* const page = "http://ads.localhost/once";
  const char* const other = "http://ads.localhost/other";
  const auto refusedIn = [&](const char* url) {
    session.Command("Target.createTarget", {{"url", QLatin1String(url)}});
    const QString told = QStringLiteral("String(refusedPages.get('%1')?.tab)").arg(url);
    EXPECT_TRUE(WaitUntil([&] { return Evaluate(told) != "undefined"; }, 10000)) << url;
    return QString::fromStdString(Evaluate(told));
  };
  const QString tab = refusedIn(page);
  EXPECT_EQ(Evaluate(QStringLiteral("gobbleroo.allowOnce('%1', 100)").arg(page)), "ok");
  EXPECT_EQ(Evaluate("String(gobbleroo.takeRefused().refused)"), "0");

  const std::string allowance = Evaluate(
      "chrome.declarativeNetRequest.getSessionRules().then((r) => r.map((x) => x.id).join(' '))");
  EXPECT_EQ(allowance, std::to_string(1 << 29));
  EXPECT_EQ(Matched(page, "main_frame", tab), allowance);
  EXPECT_EQ(Matched(page, "main_frame", QString::number(tab.toInt() + 1)), "1");  // another tab
  EXPECT_EQ(Matched(page, "main_frame"), "1");
  EXPECT_EQ(Matched("http://ads.localhost/once2", "main_frame", tab), "1");
  EXPECT_EQ(Matched(page, "sub_frame", tab), "1");
  EXPECT_EQ(Matched(page, "image", tab), "1");

  // Used once, it is gone at once (not only once its time is up): the same page in the same tab is
  // refused again.
  Evaluate(QStringLiteral("chrome.tabs.update(%1, {url: '%2'}).then(() => 'sent')").arg(tab, page));
  EXPECT_TRUE(WaitUntil([&] { return Matched(page, "main_frame", tab) == "1"; }, 3000));
  EXPECT_EQ(
      Evaluate("chrome.declarativeNetRequest.getSessionRules().then((r) => String(r.length))"),
      "0");

  // Nothing refused there: nothing to let through.
  EXPECT_EQ(Evaluate("gobbleroo.allowOnce('http://ads.localhost/never', 100)"), "none");
  // Counted already.
  refusedIn(other);
  EXPECT_EQ(Evaluate("String(gobbleroo.takeRefused().refused)"), "1");
  EXPECT_EQ(Evaluate(QStringLiteral("gobbleroo.allowOnce('%1', 100)").arg(other)), "counted");
  EXPECT_TRUE(reporter.reports.empty());
}

// Documents that need the user: a GET page or frame of a notify host, or with a keyword
// anywhere in its address (any letter case), goes to the holding page, over a window's
// allowance; a POST of them is refused; whatever else they ask for is not the rules' business.
TEST_F(BrowserRulesTest, DocumentsThatNeedTheUserAreHeldAndTheirPostsRefused) {
  const struct {
    const char* url;
    const char* type;
    const char* method;
    const char* matched;
  } cases[] = {
      {"http://notify.localhost/page?q=1", "main_frame", "get", "8"},
      {"http://deep.notify.localhost:8080/", "sub_frame", "get", "8"},
      {"http://notify.localhost/form", "main_frame", "post", "10"},
      {"http://notify.localhost/form", "sub_frame", "post", "10"},
      {"http://notify.localhost/banner.gif", "image", "get", ""},
      {"http://notify.localhost/data", "xmlhttprequest", "post", ""},
      {"https://notify.localhost/", "main_frame", "get", ""},  // another scheme, another rule
      {"http://site.localhost/Casino/", "main_frame", "get", "12"},
      {"http://CASINO.localhost/", "sub_frame", "get", "12"},
      {"http://site.localhost/?casino", "main_frame", "post", "14"},
      {"http://site.localhost/casino.png", "image", "get", ""},
      {"http://site.localhost/", "main_frame", "get", "4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Matched(c.url, c.type, QStringLiteral("-1"), c.method), c.matched)
        << c.method << " " << c.url << " as " << c.type;
  }
  // Where the held address goes: the holding page, with the whole address after its "#"; the
  // holding page's own release of it is not held again.
  const QString folder = GuardExtension::FolderIn(QString::fromStdString(dir.Path()) + "/profile");
  EXPECT_EQ(Evaluate(QStringLiteral("chrome.declarativeNetRequest.testMatchOutcome({url: "
                                    "'http://notify.localhost/', type: 'main_frame', initiator: "
                                    "location.origin}).then((o) => o.matchedRules.length + '')")),
            "0");
  EXPECT_EQ(Evaluate("chrome.declarativeNetRequest.getAvailableStaticRuleCount().then(() => "
                     "fetch('r0.json')).then((r) => r.json()).then((rules) => rules.find((r) => "
                     "r.id === 8).action.redirect.regexSubstitution)"),
            (GuardExtension::HoldPage(folder) + "#\\0").toStdString());
  EXPECT_TRUE(reporter.reports.empty());
}

}  // namespace
}  // namespace gobbleroo::test
