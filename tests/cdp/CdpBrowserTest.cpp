#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>

#include "browser/RequestScreening.h"
#include "browser/cdp/CdpBrowser.h"
#include "browser/cdp/GuardExtension.h"
#include "browser/cdp/MessageSkimmer.h"
#include "browser/cdp/PipeTransport.h"
#include "browser/cdp/WebSocketTransport.h"
#include "cdp/FakeTransport.h"
#include "core/Failure.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

using test::FakeTransport;
using test::RecordingReporter;

// Receives a window's events as a connection would.
class Sink : public WebBrowserEvents {
 public:
  void BeforeNavigate2(const FrameRef& pDisp, const std::string& URL, int Flags, const std::string&,
                       const std::string&, const std::string&, bool& Cancel,
                       LaterAnswer* later) override {
    seen.push_back("BeforeNavigate2 " + URL + (pDisp.topLevel ? "" : " (frame)"));
    flags.push_back(Flags);
    if (during) std::exchange(during, nullptr)();
    if (takeOver && later != nullptr) answers.push_back(later->TakeOver());
    if (fail) throw Failure(Failure::kInternalError, "handler failed");
    Cancel = cancel;
  }
  void NewWindow2(WebBrowserPtr&, bool& Cancel) override {
    seen.push_back("NewWindow2");
    if (opener) openerAt.push_back(opener->LocationURL());
    Cancel = eatPopUps;
  }
  void TitleChange(const std::string& Text) override { seen.push_back("TitleChange " + Text); }
  void WindowClosing(bool, bool&) override { seen.push_back("WindowClosing"); }

  std::vector<std::string> seen;
  std::vector<int> flags;  // of each BeforeNavigate2
  bool cancel = false;
  bool fail = false;
  bool eatPopUps = false;
  // The window whose address each NewWindow2 reads (may be null), and what it read.
  WebBrowser* opener = nullptr;
  std::vector<std::string> openerAt;
  // Takes each navigation's answer over, as a question to the user does.
  bool takeOver = false;
  std::vector<LaterAnswer::Give> answers;
  // Runs inside the next BeforeNavigate2, as events that arrive while a question is open.
  std::function<void()> during;
};

QByteArray Event(const char* method, const QJsonObject& params, const QString& session = {}) {
  QJsonObject m{{"method", method}, {"params", params}};
  if (!session.isEmpty()) m.insert("sessionId", session);
  return QJsonDocument(m).toJson(QJsonDocument::Compact);
}

// The browser's answer to command id.
QByteArray Reply(const QJsonValue& id, const QJsonObject& result = {}) {
  return QJsonDocument(QJsonObject{{"id", id}, {"result", result}}).toJson(QJsonDocument::Compact);
}

QByteArray PageCreated(const char* id, const char* opener = "") {
  QJsonObject info{{"targetId", id}, {"type", "page"}, {"url", "about:blank"}};
  if (*opener) info.insert("openerId", opener);
  return Event("Target.targetCreated", {{"targetInfo", info}});
}

QByteArray Attached(const char* session, const char* id, const char* type = "page",
                    const QString& parentSession = {}) {
  return Event("Target.attachedToTarget",
               {{"sessionId", session},
                {"targetInfo", QJsonObject{{"targetId", id}, {"type", type}}},
                {"waitingForDebugger", true}},
               parentSession);
}

// networkId: the request as a page's session reported it (empty: no session did).
QByteArray Paused(const char* requestId, const char* frameId, const char* url,
                  const char* type = "Document", const char* networkId = "") {
  QJsonObject params{{"requestId", requestId},
                     {"frameId", frameId},
                     {"resourceType", type},
                     {"request", QJsonObject{{"url", url}, {"method", "GET"}}}};
  if (*networkId) params.insert("networkId", networkId);
  return Event("Fetch.requestPaused", params);
}

// Refuses the addresses of ads.localhost; writes down what it was asked.
class FakeRequestScreening : public RequestScreening {
 public:
  bool Refuses(const std::string& URL, const std::string& pageUrl) override {
    asked.push_back(URL + " on " + pageUrl);
    return URL.find("ads.localhost") != std::string::npos;
  }
  bool RefusesPage(const std::string& URL) override {
    return URL.find("ads.localhost") != std::string::npos;
  }
  void Navigated(const std::string& URL) override { navigated.push_back(URL); }
  std::uint64_t RefusalRulesVersion() override { return version; }
  std::vector<RefusalRule> RefusalRules() override { return rules; }
  std::vector<std::string> asked;
  std::vector<std::string> navigated;
  // What the browser's own rules are to refuse.
  std::uint64_t version = 0;
  std::vector<RefusalRule> rules;
};

class CdpBrowserTest : public ::testing::Test {
 protected:
  CdpBrowserTest() {
    browser.Connect(transport);
    transport.Take();
    browser.HandleMessage(PageCreated("T1"));
    browser.HandleMessage(Attached("S1", "T1"));
    window = browser.Windows().at(0);
    window->Advise(sink);
    transport.Take();
  }

  RecordingReporter reporter;
  FakeTransport transport;
  CdpBrowser browser{reporter};
  std::shared_ptr<Sink> sink = std::make_shared<Sink>();
  WebBrowserPtr window;
};

TEST_F(CdpBrowserTest, MonitoringIsSetUpOnTheBrowserSessionBeforeAnyWindowOpens) {
  FakeTransport fresh;
  CdpBrowser other(reporter);
  other.OpenUrl("http://site.localhost/");
  other.Connect(fresh);
  const auto setUp = fresh.Take();
  ASSERT_GE(setUp.size(), 3u);
  EXPECT_EQ(setUp[0], "Fetch.enable");
  EXPECT_EQ(setUp[1], "Target.setDiscoverTargets");
  EXPECT_EQ(setUp[2], "Target.setAutoAttach");
  // The address opens only once all three are in place.
  for (int id = 1; id <= 3; ++id) {
    EXPECT_FALSE(other.IsReady());
    other.HandleMessage(Reply(id));
  }
  EXPECT_TRUE(other.IsReady());
  EXPECT_EQ(fresh.Take(), std::vector<std::string>{"Target.createTarget"});
}

TEST_F(CdpBrowserTest, EveryAttachedTargetIsLetRun) {
  browser.HandleMessage(Attached("S9", "U1", "browser_ui"));
  browser.HandleMessage(PageCreated("T2"));
  browser.HandleMessage(Attached("S2", "T2"));
  const auto sent = transport.Take();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Runtime.runIfWaitingForDebugger"), 2);
  EXPECT_EQ(sent.back(), "Runtime.runIfWaitingForDebugger");
}

TEST_F(CdpBrowserTest, EachPausedRequestGetsExactlyOneAnswer) {
  struct Case {
    const char* name;
    bool cancel;
    bool fail;
    const char* frame;
    std::vector<std::string> answer;
  };
  const Case cases[] = {
      {"let through", false, false, "T1", {"Fetch.continueRequest R"}},
      {"refused", true, false, "T1", {"Fetch.failRequest R Aborted"}},
      {"handler failed", true, true, "T1", {"Fetch.continueRequest R"}},
      {"frame of no known window", true, false, "F404", {"Fetch.continueRequest R"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink->cancel = c.cancel;
    sink->fail = c.fail;
    const QByteArray paused = Paused("R", c.frame, "http://ads.localhost/");
    sink->during = [&] { browser.HandleMessage(paused); };  // told twice
    browser.HandleMessage(paused);
    EXPECT_EQ(transport.Take(), c.answer);
    EXPECT_EQ(browser.PausedRequests(), 0);
  }
}

TEST_F(CdpBrowserTest, ANavigationWhoseAnswerWasTakenOverWaitsForItAndGetsItOnce) {
  struct Case {
    const char* name;
    bool cancelNow;
    bool refuseLater;
    std::vector<std::string> onReturn, later;
  };
  const Case cases[] = {
      {"let through later", false, false, {}, {"Fetch.continueRequest R"}},
      {"refused later", false, true, {}, {"Fetch.failRequest R Aborted"}},
      {"refused at once", true, false, {"Fetch.failRequest R Aborted"}, {}},
  };
  sink->takeOver = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink->answers.clear();
    sink->cancel = c.cancelNow;
    browser.HandleMessage(Paused("R", "T1", "http://notify.localhost/"));
    EXPECT_EQ(transport.Take(), c.onReturn);
    EXPECT_EQ(browser.PausedRequests(), c.onReturn.empty() ? 1 : 0);
    ASSERT_EQ(sink->answers.size(), 1u);
    sink->answers[0](c.refuseLater);
    sink->answers[0](!c.refuseLater);
    EXPECT_EQ(transport.Take(), c.later);
    EXPECT_EQ(browser.PausedRequests(), 0);
  }
  // The browser went away before the answer came: nothing is sent, nothing breaks.
  sink->cancel = false;
  browser.HandleMessage(Paused("R2", "T1", "http://notify.localhost/"));
  browser.Disconnected();
  sink->answers.back()(false);
  EXPECT_TRUE(transport.Take().empty());
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(CdpBrowserTest, RequestsThatAreNoNavigationOfAKnownWindowMeetTheRequestScreening) {
  FakeRequestScreening requests;
  browser.SetRequestScreening(&requests);
  browser.HandleMessage(
      Event("Target.targetInfoChanged",
            {{"targetInfo",
              QJsonObject{{"targetId", "T1"}, {"type", "page"}, {"url", "http://site/"}}}}));
  struct Case {
    const char* frame;
    const char* url;
    const char* type;
    std::string answer;
    std::string asked;  // empty: the window's events decide
  };
  const Case cases[] = {
      {"T1", "http://ads.localhost/a.js", "Script", "Fetch.failRequest R BlockedByClient",
       "http://ads.localhost/a.js on http://site/"},
      {"T1", "http://cdn.localhost/i.png", "Image", "Fetch.continueRequest R",
       "http://cdn.localhost/i.png on http://site/"},
      {"F404", "http://ads.localhost/", "Document", "Fetch.failRequest R BlockedByClient",
       "http://ads.localhost/ on "},
      {"T1", "http://ads.localhost/", "Document", "Fetch.continueRequest R", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.frame);
    requests.asked.clear();
    browser.HandleMessage(Paused("R", c.frame, c.url, c.type));
    EXPECT_EQ(transport.Take(), std::vector<std::string>{c.answer});
    EXPECT_EQ(requests.asked,
              c.asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.asked});
  }
  EXPECT_EQ(sink->seen, std::vector<std::string>{"BeforeNavigate2 http://ads.localhost/"});
}

TEST_F(CdpBrowserTest, FramesAtAnyDepthAreRaisedOnTheirWindow) {
  browser.HandleMessage(
      Event("Page.frameAttached", {{"frameId", "F1"}, {"parentFrameId", "T1"}}, "S1"));
  // An out-of-process frame attaches through the page's session; its own frames through its own.
  browser.HandleMessage(Attached("S3", "F1", "iframe", "S1"));
  browser.HandleMessage(
      Event("Page.frameAttached", {{"frameId", "F2"}, {"parentFrameId", "F1"}}, "S3"));
  browser.HandleMessage(Paused("R1", "F1", "http://other.localhost/"));
  browser.HandleMessage(Paused("R2", "F2", "http://ads.localhost/"));
  // A frame that moves to another process is swapped, not gone; a removed one is gone.
  browser.HandleMessage(Event("Page.frameDetached", {{"frameId", "F1"}, {"reason", "swap"}}, "S1"));
  browser.HandleMessage(Paused("R3", "F1", "http://ads.localhost/"));
  browser.HandleMessage(
      Event("Page.frameDetached", {{"frameId", "F2"}, {"reason", "remove"}}, "S3"));
  browser.HandleMessage(Paused("R4", "F2", "http://ads.localhost/"));
  EXPECT_EQ(sink->seen, (std::vector<std::string>{
                            "BeforeNavigate2 http://other.localhost/ (frame)",
                            "BeforeNavigate2 http://ads.localhost/ (frame)",
                            "BeforeNavigate2 http://ads.localhost/ (frame)",
                        }));
}

// A frame that its out-of-process parent made before the parent's session was watched (a sandboxed
// document's frame) is told by no event: its document waits for the parent's list of frames, then
// is raised on its window. A list that fails names no frame.
TEST_F(CdpBrowserTest, AFrameMadeBeforeItsParentWasWatchedIsPlacedByItsParentsFrameList) {
  FakeRequestScreening requests;
  browser.SetRequestScreening(&requests);
  const auto listAsked = [&](const char* session) {
    for (const QJsonObject& m : transport.sent) {
      if (m.value("method") == "Page.getFrameTree" && m.value("sessionId") == session) {
        return m.value("id");
      }
    }
    return QJsonValue();
  };
  browser.HandleMessage(Attached("S3", "F1", "iframe", "S1"));
  browser.HandleMessage(Attached("S4", "F3", "iframe", "S1"));
  const QJsonValue list = listAsked("S3");
  const QJsonValue failing = listAsked("S4");
  ASSERT_FALSE(list.isUndefined());
  ASSERT_FALSE(failing.isUndefined());
  transport.Take();

  browser.HandleMessage(Paused("R1", "F2", "http://other.localhost/"));
  EXPECT_TRUE(transport.Take().empty());
  browser.HandleMessage(
      QJsonDocument(QJsonObject{{"id", failing},
                                {"error", QJsonObject{{"code", -32001}, {"message", "gone"}}}})
          .toJson(QJsonDocument::Compact));
  browser.HandleMessage(Reply(
      list, {{"frameTree",
              QJsonObject{{"frame", QJsonObject{{"id", "F1"}}},
                          {"childFrames",
                           QJsonArray{QJsonObject{{"frame", QJsonObject{{"id", "F2"}}}}}}}}}));
  EXPECT_EQ(sink->seen,
            std::vector<std::string>{"BeforeNavigate2 http://other.localhost/ (frame)"});
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Fetch.continueRequest R1"});
  // A request no frame names belongs to no window.
  browser.HandleMessage(Paused("R2", "", "http://cdn.localhost/w.js", "Script"));
  EXPECT_EQ(requests.asked, std::vector<std::string>{"http://cdn.localhost/w.js on "});
}

// Announces the next window with a message of its own, as a pass of the window tracker lets
// events run while a window is announced.
class NestedOnRegistered : public WindowListEvents {
 public:
  void WindowRegistered(long) override {
    if (!next.isEmpty()) browser->HandleMessage(std::exchange(next, {}));
  }
  void WindowRevoked(long) override {}
  CdpBrowser* browser = nullptr;
  QByteArray next;
};

TEST_F(CdpBrowserTest, PopUpsAnnouncedInsideEachOtherKeepTheirOwnAddresses) {
  sink->eatPopUps = true;
  NestedOnRegistered nested;
  nested.browser = &browser;
  browser.Subscribe(&nested);
  browser.HandleMessage(Event("Page.windowOpen", {{"url", "about:blank"}}, "S1"));
  browser.HandleMessage(Event("Page.windowOpen", {{"url", "http://popup.localhost/"}}, "S1"));
  nested.next = PageCreated("P2", "T1");
  browser.HandleMessage(PageCreated("P1", "T1"));
  // Each is decided once, when it opens; the one with a page of its own fails its request.
  EXPECT_EQ(sink->seen, (std::vector<std::string>{"NewWindow2", "NewWindow2"}));
  transport.Take();
  browser.HandleMessage(Paused("R1", "P2", "http://popup.localhost/"));
  EXPECT_EQ(sink->seen, (std::vector<std::string>{"NewWindow2", "NewWindow2"}));
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Fetch.failRequest R1 Aborted"});
  browser.Unsubscribe(&nested);
}

// Its asking was not seen: the pop-up is decided at its first request.
TEST_F(CdpBrowserTest, AnOpenerThatClosesAtOnceStaysListedUntilItsPopUpIsDecided) {
  sink->eatPopUps = true;
  browser.HandleMessage(PageCreated("P1", "T1"));
  browser.HandleMessage(Event("Target.targetDestroyed", {{"targetId", "T1"}}));
  EXPECT_EQ(browser.Windows().size(), 2u);
  EXPECT_TRUE(sink->seen.empty());
  browser.HandleMessage(Paused("R1", "P1", "http://popup.localhost/"));
  EXPECT_EQ(sink->seen, (std::vector<std::string>{"NewWindow2", "WindowClosing"}));
  EXPECT_EQ(browser.Windows().size(), 1u);
}

// The opener may move on before its pop-up appears, and again before the pop-up asks for its
// page; the address it had when it asked is what the pop-up is judged by.
TEST_F(CdpBrowserTest, APopUpIsJudgedByWhatItsOpenerShowedWhenItAsked) {
  const auto moveTo = [&](const char* url) {
    browser.HandleMessage(
        Event("Target.targetInfoChanged",
              {{"targetInfo", QJsonObject{{"targetId", "T1"}, {"type", "page"}, {"url", url}}}}));
  };
  sink->opener = window.get();
  moveTo("http://mover.localhost/");
  browser.HandleMessage(Event("Page.windowOpen", {{"url", "http://popup.localhost/"}}, "S1"));
  moveTo("http://own.localhost/");
  browser.HandleMessage(PageCreated("P1", "T1"));
  // Its asking was not seen: what the opener shows when it appears.
  browser.HandleMessage(PageCreated("P2", "T1"));
  moveTo("http://elsewhere.localhost/");
  browser.HandleMessage(Paused("R2", "P2", "http://popup.localhost/"));
  EXPECT_EQ(sink->openerAt,
            (std::vector<std::string>{"http://mover.localhost/", "http://own.localhost/"}));
  EXPECT_EQ(window->LocationURL(), "http://elsewhere.localhost/");
}

TEST_F(CdpBrowserTest, AWindowOpenedByAModifierClickIsAPopUpOfThePageClicked) {
  sink->eatPopUps = true;
  browser.HandleMessage(Event(
      "Page.frameRequestedNavigation",
      {{"frameId", "T1"}, {"url", "http://site.localhost/clicked"}, {"disposition", "newTab"}},
      "S1"));
  for (const char* id : {"N1", "N2"}) {
    browser.HandleMessage(Event(
        "Target.targetCreated",
        {{"targetInfo",
          QJsonObject{
              {"targetId", id}, {"type", "page"}, {"url", "http://site.localhost/clicked"}}}}));
  }
  transport.Take();
  browser.HandleMessage(Paused("R1", "N1", "http://site.localhost/clicked"));
  EXPECT_EQ(sink->seen, std::vector<std::string>{"NewWindow2"});
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Fetch.failRequest R1 Aborted"});
  // One click, one window: a second window at that address is no pop-up.
  browser.HandleMessage(Paused("R2", "N2", "http://site.localhost/clicked"));
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Fetch.continueRequest R2"});
}

TEST_F(CdpBrowserTest, AnEatenPopUpFailsItsRequestThenCloses) {
  sink->eatPopUps = true;
  browser.HandleMessage(PageCreated("P1", "T1"));
  browser.HandleMessage(Attached("S4", "P1"));
  transport.Take();
  browser.HandleMessage(Paused("R1", "P1", "http://popup.localhost/"));
  EXPECT_EQ(sink->seen, std::vector<std::string>{"NewWindow2"});
  // It fetches nothing more, whatever its opener writes into it, until it is gone.
  EXPECT_EQ(transport.Take(true),
            (std::vector<std::string>{"Fetch.failRequest R1 Aborted", "Network.setBlockedURLs @S4",
                                      "Target.closeTarget P1"}));
}

TEST_F(CdpBrowserTest, ABlankPopUpIsDecidedAtCreationAndClosedOnlyOnceItRuns) {
  sink->eatPopUps = true;
  browser.HandleMessage(Event("Page.windowOpen", {{"url", "about:blank"}}, "S1"));
  browser.HandleMessage(PageCreated("P1", "T1"));
  EXPECT_EQ(sink->seen, std::vector<std::string>{"NewWindow2"});
  browser.HandleMessage(Attached("S4", "P1"));
  const QJsonObject run = transport.sent.back();
  ASSERT_EQ(run.value("method").toString(), "Runtime.runIfWaitingForDebugger");
  auto sent = transport.Take();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Target.closeTarget P1"), 0);
  // Nothing its opener writes into it is fetched, from before it runs.
  const auto blocked = std::find(sent.begin(), sent.end(), "Network.setBlockedURLs");
  EXPECT_LT(blocked, std::find(sent.begin(), sent.end(), "Runtime.runIfWaitingForDebugger"));
  // Its opener waits until it runs: it gets nothing it does not need on its way out.
  for (const char* unneeded : {"Runtime.enable", "Page.addScriptToEvaluateOnNewDocument"}) {
    EXPECT_EQ(std::count(sent.begin(), sent.end(), unneeded), 0) << unneeded;
  }
  // It runs: now it can go without freezing its opener, once what the opener may still be
  // sending into it has met its refusal.
  browser.HandleMessage(Reply(run.value("id")));
  EXPECT_TRUE(transport.Take().empty());
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < CdpBrowser::kEatenCloseMs + 1000 && transport.sent.empty()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_GE(timer.elapsed(), CdpBrowser::kEatenCloseMs - 50);
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Target.closeTarget P1"});
}

// Announcing a window lets events run: its attachment may arrive before its decision is made.
TEST_F(CdpBrowserTest, APopUpAttachedWhileItIsAnnouncedRunsOnlyOnceShutOff) {
  sink->eatPopUps = true;
  NestedOnRegistered nested;
  nested.browser = &browser;
  browser.Subscribe(&nested);
  browser.HandleMessage(Event("Page.windowOpen", {{"url", "about:blank"}}, "S1"));
  nested.next = Attached("S4", "P1");
  browser.HandleMessage(PageCreated("P1", "T1"));
  browser.Unsubscribe(&nested);
  EXPECT_EQ(sink->seen, std::vector<std::string>{"NewWindow2"});
  const auto sent = transport.Take();
  const auto blocked = std::find(sent.begin(), sent.end(), "Network.setBlockedURLs");
  const auto run = std::find(sent.begin(), sent.end(), "Runtime.runIfWaitingForDebugger");
  ASSERT_NE(run, sent.end());
  EXPECT_LT(blocked, run);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Runtime.enable"), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Target.closeTarget P1"), 0);
}

// A page that leaves its page opens windows the browser names no opener or click for; one at a
// blob: address was made by a page of the blob's origin.
TEST_F(CdpBrowserTest, AWindowOfABlobPageWithNoKnownOpenerIsAPopUpOfTheBlobsOrigin) {
  const auto moveTo = [&](const char* id, const char* url) {
    browser.HandleMessage(
        Event("Target.targetInfoChanged",
              {{"targetInfo", QJsonObject{{"targetId", id}, {"type", "page"}, {"url", url}}}}));
  };
  browser.HandleMessage(PageCreated("T2"));
  moveTo("T1", "http://maker.localhost:8080/page");
  moveTo("T2", "http://other.localhost:8080/");
  sink->eatPopUps = true;
  sink->opener = window.get();
  const auto created = [&](const char* id, const char* url) {
    browser.HandleMessage(
        Event("Target.targetCreated",
              {{"targetInfo", QJsonObject{{"targetId", id}, {"type", "page"}, {"url", url}}}}));
  };
  created("B1", "blob:http://maker.localhost:8080/6f1c2a40-0000-4000-8000-000000000001");
  // Decided as it opens, on the origin that made it.
  EXPECT_EQ(sink->seen, std::vector<std::string>{"NewWindow2"});
  EXPECT_EQ(sink->openerAt, std::vector<std::string>{"http://maker.localhost:8080/"});
  browser.HandleMessage(Paused("R1", "B1", "http://maker.localhost:8080/from-blob.png", "Image"));
  EXPECT_EQ(transport.Take().back(), "Fetch.failRequest R1 BlockedByClient");
  // Shown by no window, or no blob: that origin made no pop-up.
  created("B2", "blob:http://gone.localhost/6f1c2a40-0000-4000-8000-000000000002");
  created("B3", "http://maker.localhost:8080/typed");
  EXPECT_EQ(sink->seen, std::vector<std::string>{"NewWindow2"});
}

// Its asking was not seen, and its page came without a request (blob:, data:): its first request
// of any kind decides it.
TEST_F(CdpBrowserTest, APopUpIsDecidedBeforeAnyOfItsRequestsIsAnswered) {
  sink->eatPopUps = true;
  browser.HandleMessage(PageCreated("P1", "T1"));
  browser.HandleMessage(Attached("S4", "P1"));
  EXPECT_TRUE(sink->seen.empty());
  transport.Take();
  browser.HandleMessage(Paused("R1", "P1", "http://site.localhost/from-blob.png", "Image"));
  EXPECT_EQ(sink->seen, std::vector<std::string>{"NewWindow2"});
  EXPECT_EQ(transport.Take(),
            (std::vector<std::string>{"Network.setBlockedURLs", "Target.closeTarget P1",
                                      "Fetch.failRequest R1 BlockedByClient"}));
}

TEST_F(CdpBrowserTest, TheOpenerOfAnEatenPopUpStillLoadsItsOwn) {
  sink->eatPopUps = true;
  browser.HandleMessage(Event("Page.windowOpen", {{"url", "about:blank"}}, "S1"));
  browser.HandleMessage(
      Event("Target.targetCreated", {{"targetInfo", QJsonObject{{"targetId", "P1"},
                                                                {"type", "page"},
                                                                {"url", ""},
                                                                {"openerId", "T1"},
                                                                {"openerFrameId", "T1"}}}}));
  transport.Take();
  // What its opener's frame asks for and the opener's session reports is the opener's: what the
  // opener writes into the pop-up is refused in the pop-up's own session while it is there.
  browser.HandleMessage(Paused("R1", "T1", "http://site.localhost/own.png", "Image", "9.1"));
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Fetch.continueRequest R1"});
  browser.HandleMessage(Paused("R2", "P1", "http://site.localhost/written.png", "Image"));
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Fetch.failRequest R2 BlockedByClient"});
  // Once it is gone, what was written into it is asked for in the opener's frame, and no session
  // reports it.
  browser.HandleMessage(Event("Target.targetDestroyed", {{"targetId", "P1"}}));
  browser.HandleMessage(Paused("R3", "T1", "http://site.localhost/written.png", "Image"));
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Fetch.failRequest R3 BlockedByClient"});
  browser.HandleMessage(Paused("R4", "T1", "http://site.localhost/own.png", "Image", "9.2"));
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Fetch.continueRequest R4"});
  // A page that opened no eaten pop-up is not touched.
  browser.HandleMessage(PageCreated("T2"));
  browser.HandleMessage(Paused("R5", "T2", "http://site.localhost/unreported.png", "Image"));
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Fetch.continueRequest R5"});
}

TEST_F(CdpBrowserTest, TitlesArriveThroughTheBindingOfTheirWindow) {
  browser.HandleMessage(Event("Runtime.bindingCalled",
                              {{"name", CdpBrowser::kTitleBinding}, {"payload", "Hello"}}, "S1"));
  browser.HandleMessage(
      Event("Runtime.bindingCalled", {{"name", "somethingElse"}, {"payload", "x"}}, "S1"));
  EXPECT_EQ(sink->seen, std::vector<std::string>{"TitleChange Hello"});
}

// The browser's error page for a page its rules refused names the refused address in its title:
// screening that would count the refusal again and close the window. Other error pages, and pages
// after it, are screened as ever.
TEST_F(CdpBrowserTest, TheErrorPageOfAPageTheRulesRefusedRaisesNoTitleChange) {
  FakeRequestScreening screening;
  browser.SetRequestScreening(&screening);
  const struct {
    const char* frameId;
    const char* unreachable;  // empty: the page loaded
    bool raised;
  } cases[] = {
      {"T1", "http://ads.localhost/landing", false},
      {"T1", "", true},
      {"F1", "http://ads.localhost/frame", true},  // a frame's: the window's page is unchanged
      {"T1", "http://ads.localhost/again", false},
      {"T1", "http://down.localhost/", true},  // failed by itself
      {"T1", "http://ads.localhost/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.frameId) + " " + c.unreachable);
    QJsonObject frame{
        {"id", c.frameId},
        {"url", *c.unreachable ? "chrome-error://chromewebdata/" : "http://site.localhost/"}};
    if (*c.unreachable) frame.insert("unreachableUrl", c.unreachable);
    if (QLatin1String(c.frameId) != QLatin1String("T1")) frame.insert("parentId", "T1");
    browser.HandleMessage(Event("Page.frameNavigated", {{"frame", frame}}, "S1"));
    sink->seen.clear();
    browser.HandleMessage(Event("Runtime.bindingCalled",
                                {{"name", CdpBrowser::kTitleBinding}, {"payload", "t"}}, "S1"));
    EXPECT_EQ(sink->seen.size(), c.raised ? 1u : 0u) << ::testing::PrintToString(sink->seen);
  }
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(CdpBrowserTest, UnusableMessagesAreReportedAndDropped) {
  const QByteArray cases[] = {
      "",
      "{",
      "[1,2]",
      "{\"id\":\"x\"}",
      "{\"params\":{}}",
      "{\"method\":\"Fetch.requestPaused\","
      "\"params\":[]}",
      "{\"id\":999999,\"result\":{}}",
      "{\"method\":\"X\",\"sessionId\":5}",
      QByteArray(CdpMessage::kMaxBytes + 1, ' '),
  };
  for (const QByteArray& bytes : cases) browser.HandleMessage(bytes);
  EXPECT_EQ(reporter.Locations(), std::vector<int>(std::size(cases), 301));
  // Unknown events are no failure, and the adapter still works.
  browser.HandleMessage(Event("Some.futureEvent", {}));
  browser.HandleMessage(Paused("R", "T1", "http://site.localhost/"));
  EXPECT_EQ(transport.Take(), std::vector<std::string>{"Fetch.continueRequest R"});
  EXPECT_EQ(reporter.reports.size(), std::size(cases));
}

// The browser's own rules refuse what is no document while they are in place, so only documents
// are held on the browser then, and every request while they are not. What a pop-up's decision
// needs besides is held on the sessions it concerns alone: a window that opened an eaten pop-up
// (what it writes into the pop-up is asked for in its name), and a pop-up to be decided by its
// first request with its opener; such a pop-up runs only once that hold is in force.
TEST(CdpBrowserHoldTest, OnlyDocumentsAreHeldWhileTheBrowsersRulesRefuseTheRest) {
  const QString folder = QStringLiteral("/nowhere/refusal-guard");
  RecordingReporter reporter;
  FakeTransport fresh;
  FakeRequestScreening screening;
  CdpBrowser guarded(reporter, {}, folder);
  guarded.SetRequestScreening(&screening);
  guarded.Connect(fresh);
  std::vector<QJsonObject> unanswered;
  // What the browser session was told to hold since the last call, "every" or "documents", and
  // each page's session, "S1 rest" (every request but documents) or "S1 nothing".
  const auto holds = [&] {
    std::vector<std::string> told;
    for (const QJsonObject& m : std::exchange(fresh.sent, {})) {
      unanswered.push_back(m);
      const QString method = m.value("method").toString();
      const std::string session = m.value("sessionId").toString().toStdString();
      if (method == "Fetch.disable") told.push_back(session + " nothing");
      if (method != "Fetch.enable") continue;
      const QJsonArray patterns = m.value("params").toObject().value("patterns").toArray();
      const QString first = patterns.at(0).toObject().value("resourceType").toString();
      if (session.empty()) {
        told.push_back(first.isEmpty() ? "every" : "documents");
      } else if (first == "Stylesheet") {
        told.push_back(session + " rest");
      }
    }
    return told;
  };
  const auto answer = [&](const char* method, const QJsonValue& value = {}) {
    std::vector<QJsonObject> rest;
    for (const QJsonObject& m : std::exchange(unanswered, {})) {
      if (method != nullptr && m.value("method").toString() != method) {
        rest.push_back(m);
        continue;
      }
      guarded.HandleMessage(Reply(m.value("id"), {{"result", QJsonObject{{"value", value}}}}));
    }
    unanswered = std::move(rest);
  };
  const auto sentTo = [&](const char* session, const char* method) {
    return std::count_if(unanswered.begin(), unanswered.end(), [&](const QJsonObject& m) {
      return m.value("sessionId").toString() == session && m.value("method").toString() == method;
    });
  };

  // The guard's worker attaches and takes the rules: what the browser session was told then.
  const auto guardTakesRules = [&] {
    guarded.HandleMessage(Event(
        "Target.attachedToTarget",
        {{"sessionId", "G"},
         {"targetInfo",
          QJsonObject{{"targetId", "W"},
                      {"type", "service_worker"},
                      {"url", "chrome-extension://" + GuardExtension::Id(folder) + "/guard.js"}}},
         {"waitingForDebugger", true}}));
    QElapsedTimer timer;
    timer.start();
    std::vector<std::string> told;
    while (told.empty() && timer.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      told = holds();
      answer("Runtime.evaluate", "ok");
      answer(nullptr);
      if (told.empty()) told = holds();
    }
    answer(nullptr);
    return told;
  };

  EXPECT_EQ(holds(), std::vector<std::string>{"every"});
  answer(nullptr);
  EXPECT_EQ(guardTakesRules(), std::vector<std::string>{"documents"});

  guarded.HandleMessage(PageCreated("T1"));
  guarded.HandleMessage(Attached("S1", "T1"));
  auto sink = std::make_shared<Sink>();
  sink->eatPopUps = true;
  guarded.Windows().at(0)->Advise(sink);
  EXPECT_TRUE(holds().empty()) << "a window of the user's own changes nothing";
  answer(nullptr);
  guarded.HandleMessage(Event("Page.windowOpen", {{"url", "about:blank"}}, "S1"));
  guarded.HandleMessage(PageCreated("P1", "T1"));
  guarded.HandleMessage(Attached("S4", "P1"));
  EXPECT_EQ(sink->seen, std::vector<std::string>{"NewWindow2"});
  EXPECT_EQ(holds(), std::vector<std::string>{"S1 rest"}) << "the opener alone";
  EXPECT_EQ(sentTo("S4", "Runtime.runIfWaitingForDebugger"), 0) << "the pop-up waits";
  answer("Fetch.enable");
  holds();
  EXPECT_EQ(sentTo("S4", "Runtime.runIfWaitingForDebugger"), 1);
  answer(nullptr);

  // A pop-up whose asking was not seen is decided by its first request: it and its opener are
  // held, and it runs once they are; once it is decided (let through), neither is.
  guarded.HandleMessage(PageCreated("T3"));
  guarded.HandleMessage(Attached("S6", "T3"));
  holds();
  answer(nullptr);
  guarded.HandleMessage(PageCreated("P2", "T3"));
  guarded.HandleMessage(Attached("S7", "P2"));
  EXPECT_EQ(holds(), std::vector<std::string>{"S6 rest"});
  answer("Fetch.enable");
  EXPECT_EQ(holds(), std::vector<std::string>{"S7 rest"});
  EXPECT_EQ(sentTo("S7", "Runtime.runIfWaitingForDebugger"), 0) << "the pop-up waits";
  answer("Fetch.enable");
  holds();
  EXPECT_EQ(sentTo("S7", "Runtime.runIfWaitingForDebugger"), 1);
  answer(nullptr);
  guarded.HandleMessage(Paused("R1", "P2", "http://site.localhost/"));
  EXPECT_EQ(holds(), (std::vector<std::string>{"S6 nothing", "S7 nothing"}));
  answer(nullptr);

  // The opener of the eaten one goes: nothing is held but documents. The guard's worker goes:
  // every request, and nothing more on the pages' sessions.
  guarded.HandleMessage(Event("Target.targetDestroyed", {{"targetId", "T1"}}));
  EXPECT_TRUE(holds().empty());
  guarded.HandleMessage(Event("Target.detachedFromTarget", {{"sessionId", "S1"}}));
  guarded.HandleMessage(Event("Target.detachedFromTarget", {{"sessionId", "G"}}));
  EXPECT_EQ(holds(), std::vector<std::string>{"every"});

  // A new connection holds every request until the guard has taken the rules on it.
  EXPECT_EQ(guardTakesRules(), std::vector<std::string>{"documents"});
  guarded.Disconnected();
  guarded.Connect(fresh);
  EXPECT_EQ(holds(), std::vector<std::string>{"every"});
  answer(nullptr);
  guarded.HandleMessage(PageCreated("T2"));
  guarded.HandleMessage(Event("Target.targetDestroyed", {{"targetId", "T2"}}));
  EXPECT_TRUE(holds().empty());
}

class HeldControl : public KeyboardState {
 public:
  bool ControlKeyDown() override { return true; }
};

// Once the guard's worker is there, the browser tells of every navigation itself, and a document
// the hold raises is only decided there. One the user's own Control-click let through is counted
// by the hold (unrecorded), and the browser's event of it is skipped.
TEST(CdpBrowserHoldTest, DocumentsAreCountedFromTheBrowsersEventsOnceItsGuardIsThere) {
  const QString folder = QStringLiteral("/nowhere/refusal-guard");
  RecordingReporter reporter;
  FakeTransport fresh;
  FakeRequestScreening screening;
  HeldControl control;
  ControlClickGate gate(control);
  CdpBrowser guarded(reporter, {}, folder);
  guarded.SetRequestScreening(&screening);
  guarded.SetControlClickGate(&gate);
  guarded.Connect(fresh);
  guarded.HandleMessage(PageCreated("T1"));
  guarded.HandleMessage(Attached("S1", "T1"));
  auto sink = std::make_shared<Sink>();
  guarded.Windows().at(0)->Advise(sink);
  guarded.HandleMessage(Paused("r1", "T1", "http://a.localhost/"));
  guarded.HandleMessage(Event(
      "Target.attachedToTarget",
      {{"sessionId", "G"},
       {"targetInfo",
        QJsonObject{{"targetId", "W"},
                    {"type", "service_worker"},
                    {"url", "chrome-extension://" + GuardExtension::Id(folder) + "/guard.js"}}},
       {"waitingForDebugger", true}}));
  guarded.HandleMessage(Paused("r2", "T1", "http://b.localhost/"));
  guarded.HandleMessage(Event("Runtime.bindingCalled",
                              {{"name", PageWatch::kControlClickBinding}, {"payload", ""}}, "S1"));
  guarded.HandleMessage(Paused("r3", "T1", "http://c.localhost/"));
  EXPECT_EQ(sink->flags, (std::vector<int>{0, kNavigationToldByBrowser, 0}));

  // The worker's takes, each told with the next one.
  const QByteArray takes[] = {R"({"refused":0,"navigated":["http://c.localhost/#x",)"
                              R"("http://b.localhost/"]})",
                              R"({"refused":0,"navigated":[]})"};
  int taken = 0;
  QElapsedTimer timer;
  timer.start();
  while (taken < 2 && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (const QJsonObject& m : std::exchange(fresh.sent, {})) {
      const QString expression = m.value("params").toObject().value("expression").toString();
      QJsonValue value = "ok";
      if (expression.contains("takeRefused")) {
        value = QJsonDocument::fromJson(takes[std::min(taken++, 1)]).object();
      }
      guarded.HandleMessage(Reply(m.value("id"), {{"result", QJsonObject{{"value", value}}}}));
    }
  }
  EXPECT_EQ(screening.navigated, std::vector<std::string>{"http://b.localhost/"});
  EXPECT_TRUE(reporter.reports.empty());
}

// The browser's rules take a list change a moment after it: a window the program opens goes to its
// address only once they hold the lists as they are, or it would load by the old ones.
TEST(CdpBrowserHoldTest, AWindowTheProgramOpensGoesOnceTheRulesHoldTheListsAsTheyAre) {
  const QString folder = QStringLiteral("/nowhere/refusal-guard");
  RecordingReporter reporter;
  FakeTransport fresh;
  FakeRequestScreening screening;
  CdpBrowser guarded(reporter, {}, folder);
  guarded.SetRequestScreening(&screening);
  guarded.Connect(fresh);
  // Answers what was sent, but the rules' updates when holdUpdates is set; "method @session" of
  // each command answered.
  std::vector<QJsonObject> updates;
  const auto answer = [&](bool holdUpdates, const QJsonObject& result = {}) {
    std::vector<std::string> told;
    for (const QJsonObject& m : std::exchange(fresh.sent, {})) {
      const QString expression = m.value("params").toObject().value("expression").toString();
      if (holdUpdates && expression.contains("update(")) {
        updates.push_back(m);
        continue;
      }
      told.push_back(
          (m.value("method").toString() + " @" + m.value("sessionId").toString()).toStdString());
      QJsonObject reply = result;
      if (m.value("method").toString() == "Runtime.evaluate") {
        const QJsonValue value =
            expression.contains("takeRefused")
                ? QJsonValue(QJsonObject{{"refused", 0}, {"navigated", QJsonArray{}}})
                : QJsonValue("ok");
        reply = {{"result", QJsonObject{{"value", value}}}};
      }
      guarded.HandleMessage(Reply(m.value("id"), reply));
    }
    return told;
  };
  answer(false);
  guarded.HandleMessage(Event(
      "Target.attachedToTarget",
      {{"sessionId", "G"},
       {"targetInfo",
        QJsonObject{{"targetId", "W"},
                    {"type", "service_worker"},
                    {"url", "chrome-extension://" + GuardExtension::Id(folder) + "/guard.js"}}},
       {"waitingForDebugger", true}}));
  QElapsedTimer timer;
  timer.start();
  while (!guarded.IsReady() && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    answer(false);
  }
  ASSERT_TRUE(guarded.IsReady());
  answer(false);

  RefusalRule rule;
  rule.name = "worker";
  rule.urlPrefix = "http://";
  rule.hosts = "worker.localhost\n";
  rule.hostCount = 1;
  rule.digest = 7;
  screening.rules.push_back(rule);
  screening.version = 2;
  guarded.OpenUrl(QStringLiteral("http://worker.localhost/"));
  ASSERT_EQ(answer(true, {{"targetId", "T5"}}), std::vector<std::string>{"Target.createTarget @"});
  guarded.HandleMessage(PageCreated("T5"));
  guarded.HandleMessage(Attached("S5", "T5"));
  for (int round = 0; round < 3; ++round) {
    for (const std::string& told : answer(true)) EXPECT_NE(told, "Page.navigate @S5");
  }
  ASSERT_EQ(updates.size(), 1u) << "the rules are sent at once";
  EXPECT_TRUE(answer(true).empty());

  guarded.HandleMessage(Reply(updates[0].value("id"), {{"result", QJsonObject{{"value", "ok"}}}}));
  const std::vector<std::string> told = answer(false);
  EXPECT_NE(std::find(told.begin(), told.end(), "Page.navigate @S5"), told.end())
      << ::testing::PrintToString(told);
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(CdpBrowserTest, ADisconnectRevokesEveryWindow) {
  browser.HandleMessage(Event("Target.targetDestroyed", {{"targetId", "T1"}}));
  EXPECT_EQ(sink->seen, std::vector<std::string>{"WindowClosing"});
  browser.HandleMessage(PageCreated("T2"));
  browser.Disconnected();
  EXPECT_TRUE(browser.Windows().empty());
  EXPECT_FALSE(browser.IsConnected());
  EXPECT_THROW(window->Quit(), Failure);
}

TEST(MessageSkimmerTest, OnlyRequestBodiesAreLeftOut) {
  struct Case {
    QByteArray in;
    QByteArray out;
  };
  const Case cases[] = {
      {R"({"params":{"requestId":"R","request":{"url":"http://a/","postData":"xx\"yy",)"
       R"("postDataEntries":[{"bytes":"eHg="},{"bytes" : "AA"}]},"frameId":"F"}})",
       R"({"params":{"requestId":"R","request":{"url":"http://a/","postData":"",)"
       R"("postDataEntries":[{"bytes":""},{"bytes" : ""}]},"frameId":"F"}})"},
      // The words as values, or as the start of longer keys, are no body.
      {R"({"a":"postData","b":"bytes","postDataX":"keep","x":["bytes","keep"]})",
       R"({"a":"postData","b":"bytes","postDataX":"keep","x":["bytes","keep"]})"},
      {R"({"k\"":"v","postData":"a\\","t":"é"})", R"({"k\"":"v","postData":"","t":"é"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    MessageSkimmer whole;
    whole.Feed(c.in);
    EXPECT_EQ(whole.Take(), c.out);
    // However the message is cut into pieces.
    MessageSkimmer pieces;
    for (char ch : c.in) pieces.Feed(&ch, 1);
    EXPECT_EQ(pieces.Take(), c.out);
  }
}

// The pipe: NUL-ended messages, however the reads cut them.
TEST(PipeTransportTest, MessagesAreCutAtTheirEndMarkAcrossReads) {
  int toUs[2];
  int fromUs[2];
  ASSERT_EQ(::pipe2(toUs, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(fromUs, O_CLOEXEC), 0);
  RecordingReporter reporter;
  PipeTransport transport(toUs[0], fromUs[1], reporter);
  std::vector<QByteArray> got;
  bool closed = false;
  transport.onMessage = [&](const QByteArray& m) { got.push_back(m); };
  transport.onClosed = [&] { closed = true; };

  const auto feed = [&](const QByteArray& bytes) {
    ASSERT_EQ(::write(toUs[1], bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    QCoreApplication::processEvents();
  };
  feed(QByteArray("{\"a\":1}\0{\"b\"", 12));
  feed(QByteArray(":2}", 3));
  feed(QByteArray("\0{\"c\":3}\0", 9));
  EXPECT_EQ(got, (std::vector<QByteArray>{"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"}));

  // Too large without an end: dropped with a report, then the stream goes on after the next end.
  const QByteArray huge(CdpMessage::kMaxBytes / 4, 'x');
  for (int i = 0; i < 5; ++i) {
    const char* p = huge.constData();
    qsizetype left = huge.size();
    while (left > 0) {
      const ssize_t n = ::write(toUs[1], p, static_cast<size_t>(std::min<qsizetype>(left, 65536)));
      ASSERT_GT(n, 0);
      p += n;
      left -= n;
      QCoreApplication::processEvents();
    }
  }
  feed(QByteArray("tail\0{\"d\":4}\0", 13));
  EXPECT_EQ(got.back(), "{\"d\":4}");
  EXPECT_EQ(got.size(), 4u);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{301});

  // A paused request with a body of many megabytes: read without its body, never dropped.
  const QByteArray body(CdpMessage::kMaxBytes, 'b');
  const QByteArray paused = R"({"method":"Fetch.requestPaused","params":{"requestId":"R9",)"
                            R"("request":{"url":"http://ads.localhost/","postData":")" +
                            body + R"("},"frameId":"F"}})";
  for (qsizetype at = 0; at < paused.size(); at += 65536) feed(paused.mid(at, 65536));
  feed(QByteArray("\0", 1));
  EXPECT_EQ(got.back(),
            R"({"method":"Fetch.requestPaused","params":{"requestId":"R9",)"
            R"("request":{"url":"http://ads.localhost/","postData":""},"frameId":"F"}})");
  EXPECT_EQ(got.size(), 5u);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{301});

  transport.Send("{\"id\":1}");
  char buffer[32] = {};
  ASSERT_EQ(::read(fromUs[0], buffer, sizeof buffer), 9);
  EXPECT_EQ(QByteArray(buffer, 9), QByteArray("{\"id\":1}\0", 9));

  ::close(toUs[1]);
  ASSERT_TRUE([&] {
    for (int i = 0; i < 100 && !closed; ++i) QCoreApplication::processEvents();
    return closed;
  }());
  EXPECT_FALSE(transport.IsOpen());
  ::close(fromUs[0]);
}

TEST(PipeTransportTest, ABrowserThatStopsReadingIsLetGo) {
  int toUs[2];
  int fromUs[2];
  ASSERT_EQ(::pipe2(toUs, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(fromUs, O_CLOEXEC), 0);
  RecordingReporter reporter;
  PipeTransport transport(toUs[0], fromUs[1], reporter);
  bool closed = false;
  transport.onClosed = [&] { closed = true; };
  const QByteArray command(1024 * 1024, 'c');
  for (int i = 0; i * command.size() <= PipeTransport::kMaxUnwritten && !closed; ++i) {
    transport.Send(command);
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(reporter.Locations(), std::vector<int>{302});
  ::close(toUs[1]);
  ::close(fromUs[0]);
}

// A browser started elsewhere: a message with a huge request body neither closes the connection
// (which would let every paused request load) nor is dropped.
TEST(WebSocketTransportTest, AMessageWithAHugeBodyKeepsTheConnection) {
  QWebSocketServer server(QStringLiteral("browser"), QWebSocketServer::NonSecureMode);
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  QWebSocket* peer = nullptr;
  QObject::connect(&server, &QWebSocketServer::newConnection,
                   [&] { peer = server.nextPendingConnection(); });
  WebSocketTransport transport;
  std::vector<QByteArray> got;
  bool closed = false;
  transport.onMessage = [&](const QByteArray& m) { got.push_back(m); };
  transport.onClosed = [&] { closed = true; };
  transport.Open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.serverPort())));
  const auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
  };
  ASSERT_TRUE(waitFor([&] { return peer != nullptr && transport.IsOpen(); }));
  const QString body(CdpMessage::kMaxBytes, QLatin1Char('b'));
  peer->sendTextMessage(R"({"method":"Fetch.requestPaused","params":{"requestId":"R1",)"
                        R"("request":{"url":"http://ads.localhost/","postData":")" +
                        body + R"("},"frameId":"F"}})");
  peer->sendTextMessage(R"({"method":"Next"})");
  ASSERT_TRUE(waitFor([&] { return got.size() == 2 || closed; }));
  ASSERT_FALSE(closed);
  EXPECT_EQ(got.front(),
            R"({"method":"Fetch.requestPaused","params":{"requestId":"R1",)"
            R"("request":{"url":"http://ads.localhost/","postData":""},"frameId":"F"}})");
  delete peer;
}

}  // namespace
}  // namespace gobbleroo
