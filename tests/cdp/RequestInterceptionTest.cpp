#include <gtest/gtest.h>

#include <memory>

#include "browser/cdp/RequestInterception.h"
#include "cdp/FakeTransport.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

// Refuses the addresses of ads.localhost; writes down what it was asked.
class Screening : public RequestScreening {
 public:
  bool Refuses(const std::string& URL, const std::string& pageUrl) override {
    asked.push_back(URL + " on " + pageUrl);
    return URL.find("ads.localhost") != std::string::npos;
  }
  std::vector<std::string> asked;
};

class RequestInterceptionTest : public ::testing::Test {
 protected:
  RequestInterceptionTest() { session.Open(transport); }

  test::FakeTransport transport;
  CdpSession session;
  PopUpPairing popUps;
  test::RecordingReporter reporter;
  RequestInterception requests{session, popUps, reporter};
};

TEST_F(RequestInterceptionTest, EachHeldRequestIsAnsweredOnceOnItsOwnSession) {
  EXPECT_TRUE(requests.Hold("S1", "R1"));
  EXPECT_FALSE(requests.Hold("S1", "R1"));  // told twice
  EXPECT_FALSE(requests.Hold("S1", ""));
  EXPECT_TRUE(requests.Hold("W1", "R1"));  // a worker's own request of the same id
  EXPECT_EQ(requests.Held(), 2);
  requests.Answer("S1", "R1", true, "BlockedByClient");
  requests.Answer("S1", "R1", false, "Aborted");
  requests.Answer("W1", "R1", false, "Aborted");
  requests.Answer("S2", "R9", false, "Aborted");  // never held
  EXPECT_EQ(transport.Take(true), (std::vector<std::string>{
                                      "Fetch.failRequest R1 BlockedByClient @S1",
                                      "Fetch.continueRequest R1 @W1",
                                  }));
  EXPECT_EQ(requests.Held(), 0);
  requests.Hold("S1", "R2");
  requests.Clear();
  requests.Answer("S1", "R2", false, "Aborted");
  EXPECT_TRUE(transport.Take().empty());
}

TEST_F(RequestInterceptionTest, AnAnswerGivenLaterIsSentOnceAndNeverToALaterConnection) {
  requests.Hold("S1", "R1");
  const LaterAnswer::Give refuse = requests.Later("S1", "R1", "Aborted");
  requests.Hold("S1", "R2");
  const LaterAnswer::Give letThrough = requests.Later("S1", "R2", "Aborted");
  refuse(true);
  refuse(false);
  requests.Answer("S1", "R1", false, "Aborted");
  EXPECT_EQ(transport.Take(true), std::vector<std::string>{"Fetch.failRequest R1 Aborted @S1"});

  // The browser restarted meanwhile and holds a new request of the same id.
  requests.Clear();
  requests.Hold("S1", "R2");
  letThrough(false);
  EXPECT_TRUE(transport.Take().empty());
  EXPECT_EQ(requests.Held(), 1);

  // The adapter went away before the answer came.
  auto gone = std::make_unique<RequestInterception>(session, popUps, reporter);
  gone->Hold("S1", "R3");
  const LaterAnswer::Give orphan = gone->Later("S1", "R3", "Aborted");
  gone.reset();
  orphan(true);
  EXPECT_TRUE(transport.Take().empty());
}

TEST_F(RequestInterceptionTest, RequestsOfEatenPopUpsAreRefusedTheRestMeetTheScreening) {
  Screening screening;
  const auto page = std::make_shared<CdpWindow>(nullptr, "T1", 1);
  page->SetLocation("about:blank");
  page->SetFirstAddress("http://site.localhost/");
  const auto popUp = std::make_shared<CdpWindow>(nullptr, "P1", 2);
  popUps.Pair(popUp, "", "T1", "");

  // No screening: everything goes through.
  EXPECT_FALSE(requests.Refuses(page, "http://ads.localhost/a.js"));
  requests.SetScreening(&screening);
  EXPECT_TRUE(requests.Refuses(page, "http://ads.localhost/a.js"));
  EXPECT_FALSE(requests.Refuses(nullptr, "http://cdn.localhost/i.png"));
  // The page runs before its address is reported: it counts as the address it is going to.
  EXPECT_EQ(screening.asked, (std::vector<std::string>{
                                 "http://ads.localhost/a.js on http://site.localhost/",
                                 "http://cdn.localhost/i.png on ",
                             }));
  screening.asked.clear();
  popUps.SetEaten("P1", true);
  EXPECT_TRUE(requests.Refuses(popUp, "http://cdn.localhost/i.png"));
  EXPECT_TRUE(screening.asked.empty());
  // Its opener's requests are still its own.
  EXPECT_FALSE(requests.Refuses(page, "http://cdn.localhost/i.png"));
  EXPECT_TRUE(requests.Refuses(page, "http://ads.localhost/a.js"));
}

// A hold the browser refuses leaves requests unheld and is said; one sent to a page's session that
// ended meanwhile is not. What was asked for runs once every change is answered.
TEST_F(RequestInterceptionTest, AHoldTheBrowserRefusesIsReported) {
  using Pausing = RequestInterception::Pausing;
  const auto fail = [&](const QJsonObject& command, const char* message) {
    session.TakeReply(CdpMessage::Decode(
        QJsonDocument(QJsonObject{{"id", command.value("id")},
                                  {"error", QJsonObject{{"code", -32000}, {"message", message}}}})
            .toJson(QJsonDocument::Compact)));
  };
  bool held = false;
  requests.HoldOn("S1", Pausing::kAllButDocuments);
  requests.HoldOn("S2", Pausing::kAllButDocuments);
  requests.HoldOn("S2", Pausing::kAllButDocuments);  // told again: nothing more is sent
  requests.WhenHeld([&] { held = true; });
  const std::vector<QJsonObject> sent = transport.sent;
  EXPECT_EQ(transport.Take(true),
            (std::vector<std::string>{"Fetch.enable @S1", "Fetch.enable @S2"}));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(requests.HoldOf("S1"), Pausing::kAllButDocuments);
  EXPECT_EQ(requests.HoldOf("S3"), Pausing::kNothing);

  fail(sent[0], "Unknown resource type in fetch filter: 'TextTrack'");
  EXPECT_EQ(reporter.Locations(), std::vector<int>{302});
  EXPECT_FALSE(held);
  fail(sent[1], "Session with given id not found.");
  EXPECT_EQ(reporter.reports.size(), 1u);
  EXPECT_TRUE(held);
}

}  // namespace
}  // namespace gobbleroo
