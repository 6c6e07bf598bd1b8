#include "browser/cdp/GuardExtension.h"
#include "browser/cdp/RefusalGuard.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <map>

#include "cdp/FakeTransport.h"
#include "core/Failure.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

// Rules and their version as the test sets them; refusals the browser counted are added up.
class RulesScreening : public RequestScreening {
 public:
  bool Refuses(const std::string&, const std::string&) override { return false; }
  std::uint64_t RefusalRulesVersion() override { return version; }
  std::vector<RefusalRule> RefusalRules() override { return rules; }
  void RefusedByBrowser(int count, int documents) override {
    refused += count;
    refusedDocuments += documents;
  }
  void Navigated(const std::string& URL) override { navigated.push_back(URL); }

  std::uint64_t version = 1;
  std::vector<RefusalRule> rules;
  int refused = 0;
  int refusedDocuments = 0;
  std::vector<std::string> navigated;
};

RefusalRule Rule(const char* name, RefusalRule::Action action, std::uint64_t digest) {
  RefusalRule rule;
  rule.name = name;
  rule.action = action;
  rule.urlPrefix = "http://";
  rule.hosts = std::string(name) + ".localhost\n";
  rule.hostCount = 1;
  rule.digest = digest;
  return rule;
}

class RefusalGuardTest : public ::testing::Test {
 protected:
  static constexpr const char* kFolder = "/nowhere/refusal-guard";

  RefusalGuardTest() {
    session.Open(transport);
    guard.SetScreening(&screening);
    guard.OnChange([this] { ++changes; });
    screening.rules = {Rule("ads", RefusalRule::Action::kRefuse, 1),
                       Rule("own", RefusalRule::Action::kLetThrough, 2),
                       Rule("page", RefusalRule::Action::kAllowPage, 3)};
  }
  QString Worker() const {
    return QStringLiteral("chrome-extension://") + GuardExtension::Id(kFolder) +
           QStringLiteral("/guard.js");
  }
  // The expressions sent since the last call; each is answered with value (a JSON text), or with
  // a thrown error when value is empty.
  // taken: what the worker answers when its refusals are taken.
  std::vector<std::string> Answer(const std::string& rulesValue, const std::string& taken = "0") {
    std::vector<std::string> expressions;
    std::vector<QJsonObject> sent;
    sent.swap(transport.sent);
    for (const QJsonObject& m : sent) {
      const QByteArray id = QByteArray::number(m.value("id").toInteger());
      const QString method = m.value("method").toString();
      if (method != "Runtime.evaluate") {
        if (method == "HeapProfiler.collectGarbage") {
          ++collections;
        } else {
          others.push_back(method.toStdString() + " @" +
                           m.value("sessionId").toString().toStdString());
        }
        // Commands nobody waits for may still be answered.
        EXPECT_TRUE(session.TakeReply(CdpMessage::Decode("{\"id\":" + id + ",\"result\":{}}")));
        continue;
      }
      EXPECT_EQ(m.value("sessionId").toString(), "G");
      const std::string expression =
          m.value("params").toObject().value("expression").toString().toStdString();
      expressions.push_back(expression);
      const bool take = expression.find("takeRefused") != std::string::npos;
      const std::string value = take ? taken : rulesValue;
      const std::string result =
          value.empty() ? R"({"result":{"type":"object","description":"Error: rule 1 is bad"},)"
                          R"("exceptionDetails":{"text":"Uncaught"}})"
                        : R"({"result":{"type":"x","value":)" + value + "}}";
      EXPECT_TRUE(session.TakeReply(CdpMessage::Decode(
          "{\"id\":" + id + ",\"result\":" + QByteArray::fromStdString(result) + "}")));
    }
    return expressions;
  }
  // A list change: rule 1 ("ads") changes, rule 4 ("page") goes, and "more" comes.
  void ChangeRules() {
    screening.version = 2;
    screening.rules[0].digest = 10;
    screening.rules.pop_back();
    screening.rules.push_back(Rule("more", RefusalRule::Action::kRefuse, 5));
  }
  // The first count arrays of numbers in call, as written.
  static std::vector<std::string> NumberLists(const std::string& call, int count) {
    std::vector<std::string> lists;
    for (std::size_t open = call.find('['); open != std::string::npos && count-- > 0;
         open = call.find('[', open + 1)) {
      lists.push_back(call.substr(open, call.find(']', open) - open + 1));
    }
    return lists;
  }
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The rules call among expressions ("" when none).
  static std::string RulesCall(const std::vector<std::string>& expressions) {
    for (const std::string& e : expressions) {
      if (e.find("takeRefused") == std::string::npos) return e;
    }
    return {};
  }

  int collections = 0;  // of the worker's garbage
  // Commands other than the worker's evaluations and collections: "method @session".
  std::vector<std::string> others;
  int changes = 0;  // of whether the browser refuses by itself
  test::FakeTransport transport;
  CdpSession session;
  test::RecordingReporter reporter;
  RulesScreening screening;
  RefusalGuard guard{session, reporter, kFolder, 50};
};

TEST_F(RefusalGuardTest, WithoutARulesetEveryRuleIsAddedFirstAndLaterOnlyTheChanged) {
  EXPECT_FALSE(guard.Attached("W", "http://site.localhost/sw.js"));
  guard.Check();
  EXPECT_TRUE(transport.sent.empty()) << "no worker of the guard yet";
  EXPECT_TRUE(guard.Attached("G", Worker()));

  guard.Check();
  const std::string first = RulesCall(Answer("\"ok\""));
  EXPECT_EQ(first.rfind("self.gobbleroo ? gobbleroo.start(\"\",[],[", 0), 0u) << first;
  // Refusing rules have odd numbers (the worker counts what they refuse), the others even; the
  // priorities put a window's allowed address over an allowed address over a refusal. Pages and
  // frames are refused too.
  EXPECT_NE(first.find(R"({"id":1,"priority":1,"action":{"type":"block"},"condition":{)"
                       R"("resourceTypes":["main_frame","sub_frame",)"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find(R"("webbundle","other"],"urlFilter":"|http://",)"
                       R"("requestDomains":["ads.localhost"]}})"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find(R"({"id":2,"priority":2,"action":{"type":"allow"})"), std::string::npos);
  EXPECT_NE(first.find(R"({"id":4,"priority":3,"action":{"type":"allowAllRequests"},)"
                       R"("condition":{"resourceTypes":["main_frame"])"),
            std::string::npos);
  EXPECT_TRUE(guard.IsInPlace());

  guard.Check();
  EXPECT_EQ(RulesCall(Answer("\"ok\"")), "") << "nothing changed";
  EXPECT_EQ(collections, 1) << "the worker lets go of the rules' text once they are taken";

  ChangeRules();
  guard.Check();
  const std::string update = RulesCall(Answer("\"ok\""));
  // The changed rule goes and comes back under its number; the new one takes the next odd one.
  EXPECT_EQ(update.rfind("self.gobbleroo ? gobbleroo.update([],[],[", 0), 0u) << update;
  EXPECT_EQ(NumberLists(update, 3)[2], "[1,4]") << update;
  EXPECT_NE(update.find(R"({"id":1,)"), std::string::npos);
  EXPECT_NE(update.find(R"({"id":3,)"), std::string::npos);
  EXPECT_EQ(update.find(R"({"id":2,)"), std::string::npos);
  EXPECT_TRUE(reporter.reports.empty());
}

// The rules as they are when the browser starts come in the extension's rulesets; a change turns
// off the rulesets it touches and puts the current versions of their rules on top.
TEST_F(RefusalGuardTest, TheRulesetsHoldTheRulesAtStartAndChangesGoOnTop) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/refusal-guard");
  RefusalGuard written{session, reporter, folder, 50};
  written.SetScreening(&screening);
  ASSERT_NO_THROW(written.WriteExtension());
  // Rules 1, 2 and 4 are in rulesets 0, 1 and 2.
  const QByteArray first = ReadFile(folder + QStringLiteral("/r0.json"));
  EXPECT_TRUE(first.startsWith(R"([{"id":1,"priority":1,"action":{"type":"block"})"))
      << first.toStdString();
  EXPECT_TRUE(ReadFile(folder + QStringLiteral("/r2.json"))
                  .startsWith(R"([{"id":4,"priority":3,"action":{"type":"allowAllRequests"})"));
  EXPECT_EQ(ReadFile(folder + QStringLiteral("/r3.json")), "[]");
  const QJsonObject manifest =
      QJsonDocument::fromJson(ReadFile(folder + QStringLiteral("/manifest.json"))).object();
  const std::string tag = manifest.value("version_name").toString().toStdString();
  EXPECT_FALSE(tag.empty());
  const QJsonArray rulesets =
      manifest.value("declarative_net_request").toObject().value("rule_resources").toArray();
  ASSERT_EQ(rulesets.size(), GuardExtension::kRulesets);
  EXPECT_EQ(rulesets[1].toObject(),
            QJsonDocument::fromJson(R"({"id":"r1","enabled":true,"path":"r1.json"})").object());

  const QString worker = QStringLiteral("chrome-extension://") + GuardExtension::Id(folder) +
                         QStringLiteral("/guard.js");
  ASSERT_TRUE(written.Attached("G", worker));
  written.Check();
  EXPECT_EQ(RulesCall(Answer("\"ok\"")),
            "self.gobbleroo ? gobbleroo.start(\"" + tag + "\",[],[]) : 'not ready'")
      << "nothing on top of the ruleset";
  EXPECT_TRUE(written.IsInPlace());

  ChangeRules();
  written.Check();
  const std::string update = RulesCall(Answer("\"ok\""));
  EXPECT_EQ(NumberLists(update, 3), (std::vector<std::string>{"[]", "[0,2]", "[]"})) << update;
  EXPECT_NE(update.find(R"({"id":1,)"), std::string::npos);
  EXPECT_NE(update.find(R"({"id":3,)"), std::string::npos);
  EXPECT_EQ(update.find(R"({"id":2,)"), std::string::npos) << "its ruleset is still on";

  // Back as written: ruleset 0 on again, and its rule on top goes; rule 4 is still gone.
  screening.version = 3;
  screening.rules[0].digest = 1;
  written.Check();
  const std::string back = RulesCall(Answer("\"ok\""));
  EXPECT_EQ(NumberLists(back, 3), (std::vector<std::string>{"[0]", "[]", "[1]"})) << back;
  EXPECT_EQ(back.find(R"({"id":)"), std::string::npos) << back;

  // A browser that loaded rulesets other than the ones written (they could not be written, say):
  // they are not used, and every rule goes on top.
  written.Attached("G", worker);
  written.Check();
  EXPECT_EQ(RulesCall(Answer("\"not ours\"")).rfind("self.gobbleroo ? gobbleroo.start(\"" + tag, 0),
            0u);
  const std::string again = RulesCall(Answer("\"ok\""));
  EXPECT_EQ(again.rfind("self.gobbleroo ? gobbleroo.start(\"\",[],[{", 0), 0u) << again;
  EXPECT_NE(again.find(R"({"id":1,)"), std::string::npos);
  EXPECT_NE(again.find(R"({"id":3,)"), std::string::npos);
  EXPECT_TRUE(written.IsInPlace());
  EXPECT_TRUE(reporter.reports.empty());
}

// The extension's files are the user's alone whatever the umask. A full disk leaves every file
// whole as it was and is said as such; the rules written in part are not taken for the browser's.
TEST_F(RefusalGuardTest, TheExtensionsFilesAreTheUsersAloneAndAFullDiskLeavesThemWhole) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/profile/refusal-guard");
  RefusalGuard written{session, reporter, folder, 50};
  written.SetScreening(&screening);
  const mode_t mask = ::umask(0);
  written.WriteExtension();
  ::umask(mask);
  const auto mode = [](const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  EXPECT_EQ(mode(folder), 0700u);
  EXPECT_EQ(mode(dir.path() + QStringLiteral("/profile")), 0700u);
  const QStringList files = QDir(folder).entryList(QDir::Files);
  // The rulesets, the manifest, the worker, and the holding page with its script and picture.
  EXPECT_EQ(files.size(), GuardExtension::kRulesets + 5);
  for (const QString& name : files)
    EXPECT_EQ(mode(folder + '/' + name), 0600u) << name.toStdString();

  std::map<QString, QByteArray> before;
  for (const QString& name : files) before[name] = ReadFile(folder + '/' + name);
  // Rules enough that the first ruleset does not fit.
  for (int i = 0; i < 200; ++i) {
    screening.rules.push_back(Rule(("host" + std::to_string(i)).c_str(),
                                   RefusalRule::Action::kRefuse, static_cast<std::uint64_t>(i)));
  }
  std::string said;
  test::WithFileSizeLimit(1000, [&] {
    try {
      written.WriteExtension();
    } catch (const Failure& failure) {
      said = failure.Description();
    }
  });
  EXPECT_EQ(said.rfind("Disk full (writing the browser's refusal rules ", 0), 0u) << said;
  const QStringList after = QDir(folder).entryList(QDir::Files);
  EXPECT_EQ(after, files) << "no temporary file left";
  for (const QString& name : after) {
    EXPECT_EQ(ReadFile(folder + '/' + name), before[name]) << name.toStdString();
  }
  written.Attached("G", QStringLiteral("chrome-extension://") + GuardExtension::Id(folder) +
                            QStringLiteral("/guard.js"));
  written.Check();
  const std::string call = RulesCall(Answer("\"ok\""));
  EXPECT_EQ(call.rfind("self.gobbleroo ? gobbleroo.start(\"\",[],[{", 0), 0u)
      << "no ruleset vouched for: " << call;
}

TEST_F(RefusalGuardTest, RulesTheBrowserRefusesAreReportedOnceAndAWorkerNotReadyIsAskedAgain) {
  guard.Attached("G", Worker());
  guard.Check();
  Answer("\"not ready\"");
  EXPECT_TRUE(reporter.reports.empty());
  EXPECT_FALSE(guard.IsInPlace());

  guard.Check();
  EXPECT_NE(RulesCall(Answer("")), "") << "asked again";
  EXPECT_EQ(reporter.Locations(), std::vector<int>{305});
  guard.Check();
  EXPECT_EQ(RulesCall(Answer("")), "") << "the same rules are not sent again";
  screening.version = 2;
  guard.Check();
  EXPECT_NE(RulesCall(Answer("\"ok\"")), "") << "changed rules are";
  EXPECT_TRUE(guard.IsInPlace());
  EXPECT_EQ(reporter.Locations(), std::vector<int>{305});

  // While the browser lacks rules it was sent, the program must hold what they would refuse.
  EXPECT_TRUE(guard.Refuses());
  EXPECT_EQ(changes, 1);
  const auto changeFirstRule = [&](std::uint64_t version, const std::string& answer) {
    screening.version = version;
    screening.rules[0].digest = version * 10;
    guard.Check();
    return RulesCall(Answer(answer));
  };
  changeFirstRule(3, "");
  EXPECT_FALSE(guard.Refuses());
  EXPECT_EQ(changes, 2);
  // A refused change may have been made in part: the next one starts afresh.
  const std::string next = changeFirstRule(4, "\"ok\"");
  EXPECT_EQ(next.rfind("self.gobbleroo ? gobbleroo.start(", 0), 0u) << next;
  EXPECT_TRUE(guard.Refuses());
  guard.Detached("G");
  EXPECT_FALSE(guard.Refuses());
  EXPECT_EQ(changes, 4);
}

// Whatever number the screening gives its rules' version, they are sent.
TEST_F(RefusalGuardTest, RulesOfEveryVersionAreSent) {
  screening.version = 0;
  guard.Attached("G", Worker());
  guard.Check();
  EXPECT_NE(RulesCall(Answer("\"ok\"")), "");
  EXPECT_TRUE(guard.IsInPlace());
}

TEST_F(RefusalGuardTest, RefusalsAreCountedAndAGoneWorkerIsNotAsked) {
  guard.Attached("G", Worker());
  guard.Check();
  Answer("\"ok\"", "3");
  guard.Check();
  // The pages and frames among them were also accessed.
  Answer("\"ok\"", "[2,1]");
  EXPECT_EQ(screening.refused, 5);
  EXPECT_EQ(screening.refusedDocuments, 1);
  // That worker tells no navigations: the hold counts and records them.
  EXPECT_FALSE(guard.TellsNavigations());
  guard.Detached("G");
  guard.Attached("G", Worker());
  EXPECT_TRUE(guard.TellsNavigations());
  guard.Check();
  // A worker of this start tells every document its navigations started, the refused ones with
  // them: those are counted there, not again with the refusals.
  Answer("\"ok\"", R"({"refused":2,"navigated":["http://a.localhost/","http://ads.localhost/"]})");
  EXPECT_EQ(screening.refused, 7);
  EXPECT_EQ(screening.refusedDocuments, 1);
  // They are told with the next take (or when the worker goes).
  EXPECT_TRUE(screening.navigated.empty());
  guard.Check();
  Answer("\"ok\"", R"({"refused":0,"navigated":[]})");
  EXPECT_EQ(screening.navigated,
            (std::vector<std::string>{"http://a.localhost/", "http://ads.localhost/"}));
  EXPECT_TRUE(guard.TellsNavigations());
  // The holding page reaches the same worker over a session of its own, which ends with the page:
  // the guard stays on its own one and loses nothing the worker tells.
  EXPECT_TRUE(guard.Attached("H", Worker()));
  guard.Detached("H");
  EXPECT_TRUE(guard.TellsNavigations());
  guard.Check();
  Answer("\"ok\"", R"({"refused":0,"navigated":["http://c.localhost/"]})");
  guard.Check();
  Answer("\"ok\"", R"({"refused":0,"navigated":[]})");
  EXPECT_EQ(screening.navigated.back(), "http://c.localhost/");
  transport.sent.clear();
  guard.Detached("G");
  guard.Check();
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_FALSE(guard.IsInPlace());
}

// A page the user's Control-click asked for, refused by the rules, is let through once by the
// worker: its refusal taken back when the program counted it already; the worker failing is
// reported; nothing is let through without a worker.
TEST_F(RefusalGuardTest, APageLetThroughOnceTakesItsRefusalBack) {
  const struct {
    const char* answer;  // "" throws
    bool allowed;
    int refused;
    bool reported;
  } cases[] = {
      {"\"ok\"", true, 0, false},         {"\"counted\"", true, -1, false},
      {"\"none\"", false, 0, false},      {"\"post\"", false, 0, false},
      {"\"not ready\"", false, 0, false}, {"", false, 0, true},
  };
  guard.Attached("G", Worker());
  guard.Check();
  Answer("\"ok\"");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    screening.refused = 0;
    screening.refusedDocuments = 0;
    reporter.reports.clear();
    int told = 0;
    bool allowed = false;
    guard.AllowOnce(QStringLiteral("http://ads.localhost/it's"), [&](bool a) {
      ++told;
      allowed = a;
    });
    const std::vector<std::string> calls = Answer(c.answer);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find(R"(allowOnce("http://ads.localhost/it's", )"), std::string::npos)
        << calls[0];
    EXPECT_EQ(told, 1);
    EXPECT_EQ(allowed, c.allowed);
    EXPECT_EQ(screening.refused, c.refused);
    EXPECT_EQ(screening.refusedDocuments, 0) << "accessed: counted where it is let through";
    EXPECT_EQ(reporter.reports.size(), c.reported ? 1u : 0u);
  }
  guard.Detached("G");
  bool allowed = true;
  guard.AllowOnce(QStringLiteral("http://ads.localhost/"), [&](bool a) { allowed = a; });
  EXPECT_FALSE(allowed);
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(RefusalGuardTest, TheFirstWindowsWaitForTheRulesOrForAGuardThatNeverComes) {
  int opened = 0;
  guard.WhenInPlace([&] { ++opened; });
  EXPECT_EQ(opened, 0);
  guard.Attached("G", Worker());
  guard.Check();
  Answer("\"ok\"");
  EXPECT_EQ(opened, 1);
  guard.WhenInPlace([&] { ++opened; });
  EXPECT_EQ(opened, 2) << "in place: at once";

  RefusalGuard never{session, reporter, kFolder, 50};
  never.WhenInPlace([&] { ++opened; });
  QElapsedTimer timer;
  timer.start();
  while (opened == 2 && timer.elapsed() < 5000) QCoreApplication::processEvents();
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{305});

  RefusalGuard none{session, reporter, QString()};
  none.WhenInPlace([&] { ++opened; });
  EXPECT_EQ(opened, 4) << "no guard loaded: at once";
}

// The worker's process may end (the kernel's out-of-memory killer takes it as it takes a page). Its
// session stays, but nothing sent to it is answered until the worker is started again, which
// a page's session can ask for; until the worker holds the rules again, the program holds every
// request.
TEST_F(RefusalGuardTest, AWorkerWhoseProcessEndedIsStartedAgainAndTakesTheRulesAfresh) {
  const std::vector<std::string> wake = {"ServiceWorker.enable @P", "ServiceWorker.startWorker @P",
                                         "ServiceWorker.disable @P"};
  QString page;
  guard.SetPageSession([&] { return page; });
  guard.Attached("G", Worker());
  guard.Check();
  Answer("\"ok\"");
  ASSERT_TRUE(guard.Refuses());

  // A list change on its way when the process ends.
  ChangeRules();
  guard.Check();
  std::vector<QJsonObject> beforeTheEnd;
  beforeTheEnd.swap(transport.sent);
  guard.Crashed("W");
  EXPECT_TRUE(guard.Refuses()) << "another target's process";
  guard.Crashed("G");
  EXPECT_FALSE(guard.Refuses());
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(transport.sent.empty()) << "no window to wake it through: nothing loads either";
  guard.Check();
  EXPECT_TRUE(transport.sent.empty()) << "not asked while it cannot answer";

  page = QStringLiteral("P");
  guard.Check();
  Answer("\"ok\"");
  // What the rules hold is told from the worker's start.
  std::vector<std::string> told = {"Runtime.addBinding @G"};
  told.insert(told.end(), wake.begin(), wake.end());
  EXPECT_EQ(others, told);
  guard.Check();
  EXPECT_TRUE(transport.sent.empty()) << "asked again only after a while";
  // Answers the browser gives to what the ended worker was sent (it answers them once the new
  // worker runs) are not taken for the new worker's.
  transport.sent = beforeTheEnd;
  Answer("\"ok\"");
  EXPECT_FALSE(guard.Refuses());

  others.clear();
  guard.Reloaded("G");
  const std::string call = RulesCall(Answer("\"ok\""));
  // Its binding again on its own session before its script runs: the one a holding page's session
  // gave it would go with that page.
  EXPECT_EQ(others, (std::vector<std::string>{"Runtime.addBinding @G",
                                              "Runtime.runIfWaitingForDebugger @G"}));
  EXPECT_EQ(call.rfind("self.gobbleroo ? gobbleroo.start(\"\",[],[", 0), 0u) << call;
  EXPECT_NE(call.find(R"({"id":3,)"), std::string::npos) << "the rules as they are now: " << call;
  EXPECT_TRUE(guard.Refuses());
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(RefusalGuardTest, AWorkerThatDoesNotStartAgainIsReportedOnceAndAskedAgain) {
  guard.SetPageSession([] { return QStringLiteral("P"); });
  guard.Attached("G", Worker());
  guard.Check();
  Answer("\"ok\"");
  guard.Crashed("G");
  int asked = 0;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 2 * RefusalGuard::kWakeMs + 500) {
    QCoreApplication::processEvents();
    Answer("\"ok\"");
    asked += static_cast<int>(
        std::count(others.begin(), others.end(), std::string("ServiceWorker.startWorker @P")));
    others.clear();
  }
  // Asked again now and then, not at every check.
  EXPECT_GE(asked, 2);
  EXPECT_LE(asked, 5);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{305});
  EXPECT_FALSE(guard.Refuses());
  EXPECT_FALSE(guard.IsInPlace());

  // Back at last: told again when it is lost again.
  guard.Reloaded("G");
  Answer("\"ok\"");
  EXPECT_TRUE(guard.Refuses());
  guard.Crashed("G");
  timer.restart();
  while (timer.elapsed() < 2 * RefusalGuard::kWakeMs + 500) {
    QCoreApplication::processEvents();
    Answer("\"ok\"");
  }
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{305, 305}));
}

// A page let go while its lists' change has not reached the browser waits for it: the browser
// decides its requests by the rules at the time it loads.
TEST_F(RefusalGuardTest, APageLetGoWaitsUntilTheBrowserHasTheRulesOfTheLastChange) {
  // A list change: the rules and their version change.
  const auto change = [&](std::uint64_t version) {
    screening.version = version;
    screening.rules.push_back(Rule("shown", RefusalRule::Action::kAllowPage, version));
  };
  std::vector<int> gone;
  guard.WhenCurrent([&] { gone.push_back(0); });
  EXPECT_EQ(gone, std::vector<int>{0}) << "the browser refuses nothing by itself yet";
  guard.Attached("G", Worker());
  guard.Check();
  Answer("\"ok\"");
  guard.WhenCurrent([&] { gone.push_back(1); });
  EXPECT_EQ(gone, (std::vector<int>{0, 1})) << "no change: at once";
  screening.version = 2;
  guard.WhenCurrent([&] { gone.push_back(2); });
  EXPECT_EQ(gone.back(), 2) << "a new version with the same rules: at once";

  change(3);
  guard.WhenCurrent([&] { gone.push_back(3); });
  EXPECT_EQ(gone.back(), 2);
  // Sent at once, not at the next check; a further change while it travels is sent as well.
  change(4);
  EXPECT_NE(RulesCall(Answer("\"ok\"")).find("update("), std::string::npos);
  EXPECT_EQ(gone.back(), 2) << "the browser holds version 3, the lists are at 4";
  EXPECT_NE(RulesCall(Answer("\"ok\"")), "");
  EXPECT_EQ(gone.back(), 3);

  // Rules the browser refused, or a worker gone: the program holds every request, nothing waits.
  change(5);
  guard.WhenCurrent([&] { gone.push_back(5); });
  Answer("");
  EXPECT_EQ(gone.back(), 5);
  guard.Attached("G", Worker());
  guard.Check();
  Answer("\"ok\"");
  change(6);
  guard.WhenCurrent([&] { gone.push_back(6); });
  guard.Detached("G");
  EXPECT_EQ(gone.back(), 6);

  // A worker that never answers holds no page for long.
  guard.Attached("G", Worker());
  guard.Check();
  Answer("\"ok\"");
  change(7);
  guard.WhenCurrent([&] { gone.push_back(7); });
  transport.sent.clear();
  QElapsedTimer timer;
  timer.start();
  while (gone.back() != 7 && timer.elapsed() < 3 * RefusalGuard::kCurrentMs) {
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(gone.back(), 7);
  EXPECT_GE(timer.elapsed(), RefusalGuard::kCurrentMs * 9 / 10);  // a coarse timer
}

}  // namespace
}  // namespace gobbleroo
