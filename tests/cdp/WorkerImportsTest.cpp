/*
 * Checks how a WorkerImports object remembers the script addresses each worker took and has the
 * browser clear the worker's origin once one of those addresses is refused. The fixture connects
 * it to a fake transport: a test attaches workers, fills the set of refused hosts, calls Recheck
 * and reads the commands that were sent through Removals. The later tests add a record file, which
 * carries the known workers from one object to the next, and a page window whose session can take
 * the removal when no worker's session is at hand.
 */
#include "browser/cdp/WorkerImports.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <sys/stat.h>

#include "cdp/FakeTransport.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

// Refuses the addresses of the hosts in refused.
class HostScreening : public RequestScreening {
 public:
  bool Refuses(const std::string& URL, const std::string&) override {
    for (const std::string& host : refused) {
      if (URL.find("//" + host + "/") != std::string::npos) return true;
    }
    return false;
  }
  // Empty at first, so nothing is refused until a test fills it.
  std::set<std::string> refused;
};

class WorkerImportsTest : public ::testing::Test {
 protected:
  WorkerImportsTest() {
    session.Open(transport);
    workers.SetScreening(&screening);
  }
  // "origin @session" of each removal sent since the last call.
  std::vector<std::string> Removals() {
    std::vector<std::string> out;
    for (const QJsonObject& m : transport.sent) {
      // These checks run for everything sent, so an empty result means that no command of any kind
      // went out, not only that no removal did.
      EXPECT_EQ(m.value("method").toString(), "Storage.clearDataForOrigin");
      const QJsonObject p = m.value("params").toObject();
      EXPECT_EQ(p.value("storageTypes").toString(), "service_workers");
      out.push_back(p.value("origin").toString().toStdString() + " @" +
                    m.value("sessionId").toString().toStdString());
    }
    transport.sent.clear();
    return out;
  }

  test::FakeTransport transport;
  CdpSession session;
  CdpTargets targets;
  test::RecordingReporter reporter;
  HostScreening screening;
  // Declared last because it is built from the members above: they exist before it and are
  // destroyed after it.
  WorkerImports workers{session, targets, reporter};
};

TEST_F(WorkerImportsTest, AWorkersOriginLosesItsWorkersOnceAScriptItTookIsRefused) {
  workers.Attached("W1", "http://site.localhost:8080/sw.js");
  workers.LetThrough("W1", "Script", "http://lib.localhost/lib.js");
  // Not scripts a worker took: what it fetches for its pages, and another session's script.
  workers.LetThrough("W1", "Fetch", "http://data.localhost/feed");
  workers.LetThrough("S9", "Script", "http://other.localhost/x.js");
  workers.Attached("W2", "http://quiet.localhost/sw.js");
  workers.Recheck();
  EXPECT_TRUE(Removals().empty());

  // Both hosts were only named in calls that must not be remembered, so refusing them removes
  // nothing.
  screening.refused = {"data.localhost", "other.localhost"};
  workers.Recheck();
  EXPECT_TRUE(Removals().empty());
  EXPECT_EQ(workers.Workers(), 2);

  // No page is attached: the worker's own session takes it.
  screening.refused.insert("lib.localhost");
  workers.Recheck();
  EXPECT_EQ(Removals(), std::vector<std::string>{"http://site.localhost:8080 @W1"});
  EXPECT_EQ(workers.Workers(), 1);
  workers.Recheck();
  EXPECT_TRUE(Removals().empty()) << "forgotten once removed";

  // Its own script's host: a page's session takes it.
  const auto page = std::make_shared<CdpWindow>(nullptr, "T1", 1);
  // With a page attached, the removal goes out on P1 although W2 has a session of its own.
  page->SetSessionId("P1");
  targets.Add(page);
  screening.refused.insert("quiet.localhost");
  workers.Recheck();
  EXPECT_EQ(Removals(), std::vector<std::string>{"http://quiet.localhost @P1"});
  EXPECT_EQ(workers.Workers(), 0);
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(WorkerImportsTest, ARemovalTheBrowserRefusesIsReported) {
  workers.Attached("W1", "http://site.localhost/sw.js");
  screening.refused = {"site.localhost"};
  workers.Recheck();
  ASSERT_EQ(transport.sent.size(), 1u);
  // The reply has to carry the id of the command that was sent, since that is how a reply finds
  // its command.
  const qint64 id = transport.sent[0].value("id").toInteger();
  ASSERT_TRUE(session.TakeReply(
      CdpMessage::Decode(QByteArray("{\"id\":") + QByteArray::number(id) +
                         ",\"error\":{\"code\":-32000,\"message\":\"Internal error\"}}")));
  EXPECT_EQ(reporter.Locations(), std::vector<int>{301});
}

// Workers installed in an earlier run are known from the record; a removed one leaves it.
TEST_F(WorkerImportsTest, TheRecordCarriesTheWorkersIntoTheNextRun) {
  test::TempDir dir;
  const QString record = QString::fromStdString(dir / "worker-scripts");
  {
    // The inner scope ends this object, so only the file can hand its workers on.
    WorkerImports first{session, targets, reporter, record};
    first.Attached("W1", "http://site.localhost/sw.js");
    first.LetThrough("W1", "Script", "http://lib.localhost/lib.js");
    // The same script taken twice must give one line in the record.
    first.LetThrough("W1", "Script", "http://lib.localhost/lib.js");
    first.Attached("W2", "http://other.localhost/sw.js");
  }
  // A line holds the worker's script, a tab and a script it took. The worker's own script is
  // listed as taken too, so a refusal of its own host is found in the same way.
  EXPECT_EQ(test::ReadFile(dir / "worker-scripts"),
            "http://site.localhost/sw.js\thttp://site.localhost/sw.js\n"
            "http://site.localhost/sw.js\thttp://lib.localhost/lib.js\n"
            "http://other.localhost/sw.js\thttp://other.localhost/sw.js\n");

  WorkerImports next{session, targets, reporter, record};
  next.SetScreening(&screening);
  // Three lines make two workers, because lines with the same first address belong to one worker.
  EXPECT_EQ(next.Workers(), 2);
  screening.refused = {"lib.localhost"};
  // Nothing can take the removal before a page is open: it waits.
  next.Recheck();
  EXPECT_TRUE(Removals().empty());
  EXPECT_EQ(next.Workers(), 2);
  const auto page = std::make_shared<CdpWindow>(nullptr, "T1", 1);
  page->SetSessionId("P1");
  targets.Add(page);
  next.Recheck();
  EXPECT_EQ(Removals(), std::vector<std::string>{"http://site.localhost @P1"});
  EXPECT_EQ(test::ReadFile(dir / "worker-scripts"),
            "http://other.localhost/sw.js\thttp://other.localhost/sw.js\n");
  // Reading the rewritten file once more finds only the worker that was not removed.
  EXPECT_EQ(WorkerImports(session, targets, reporter, record).Workers(), 1);
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(WorkerImportsTest, ARecordThatCannotBeReadOrWrittenIsReportedAndTheWorkersStayKnown) {
  test::TempDir dir;
  // A folder where the file should be: it can be neither read nor written.
  ASSERT_EQ(::mkdir((dir / "worker-scripts").c_str(), 0700), 0);
  // Hides the fixture's member of the same name, which has no record file. The failed read is
  // reported while the object is being built.
  WorkerImports workers{session, targets, reporter, QString::fromStdString(dir / "worker-scripts")};
  EXPECT_EQ(reporter.Locations(), std::vector<int>{304});
  workers.SetScreening(&screening);
  workers.Attached("W1", "http://site.localhost/sw.js");
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{304, 304}));
  screening.refused = {"site.localhost"};
  workers.Recheck();
  EXPECT_EQ(Removals(), std::vector<std::string>{"http://site.localhost @W1"});
  // The three reports come from the read, the write after Attached and the write after the
  // removal. None of them stops the removal itself.
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{304, 304, 304}));
}

}  // namespace
}  // namespace gobbleroo
