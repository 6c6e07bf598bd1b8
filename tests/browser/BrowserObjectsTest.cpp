/*
 * Drives the window tracker and its per-window connections with fake windows, a fake event pump
 * and a recording reporter, so no browser is needed. A test opens windows in the fake list,
 * switches the control on and raises events on a window; these travel through that window's
 * connection to the screening, and a Cancel flag travels back. RecordingHost plays both screening
 * and listener and writes one shared log, so the order of calls across the two roles can be
 * compared. Failures are recognised by the location numbers the reporter collects. The last tests
 * use the collection and a connection directly, without the control.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserFakes.h"
#include "browser/IEEvents.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

using test::FakePump;
using test::FakeWindow;
using test::FakeWindowList;
using test::RecordingReporter;

// Writes down what reaches the screening and the tracker's listener, in order.
class RecordingHost : public cBrowserEvents::Listener, public BrowserScreening {
 public:
  // Throws before it touches Cancel or the log, so a failing screening leaves no entry and the
  // caller's flag as it was. Cancel is or-ed, so a refusal made earlier is never taken back here.
  void BeforeNavigate2(const std::string& URL, bool& Cancel, LaterAnswer*) override {
    if (fail) throw Failure(Failure::kInternalError, "screening failed");
    Cancel = Cancel || cancelNavigations;
    log.push_back("screen " + URL + (Cancel ? " cancelled" : ""));
  }
  // Logs "decide" instead of "screen", which lets a test tell which of the two paths a navigation
  // took. The fail switch has no effect here.
  void DecideNavigation(const std::string& URL, bool& Cancel, LaterAnswer*) override {
    Cancel = Cancel || cancelNavigations;
    log.push_back("decide " + URL + (Cancel ? " cancelled" : ""));
  }
  void TitleChange(BrowserWindow& browser, LaterAnswer*) override {
    if (fail) throw Failure(Failure::kInternalError, "screening failed");
    log.push_back("screen title " + browser.LocationURL());
  }
  void NewWindow(const std::string& URL, bool& Cancel) override {
    if (fail) throw Failure(Failure::kInternalError, "screening failed");
    log.push_back("pop-up of " + URL);
    Cancel = eatPopUps;
  }
  // The entry is written before the failure is thrown, so failed attempts are logged too. With
  // createdFailures at 4, four failing calls and the one that succeeds leave five entries, which
  // is how the retries are counted.
  void BrowserCreated(const WebBrowserPtr& Browser) override {
    log.push_back("BrowserCreated " + (Browser ? std::to_string(Browser->HWND()) : "-"));
    if (createdFailures > 0) {
      --createdFailures;
      throw Failure(createdFailure, "failed");
    }
  }
  void BrowserDestroyed() override { log.push_back("BrowserDestroyed"); }

  std::vector<std::string> log;
  bool fail = false;
  bool cancelNavigations = false;
  bool eatPopUps = false;
  int createdFailures = 0;
  int createdFailure = 0;
};

// Raises a navigation with flags 0 and no LaterAnswer, so the decision has to be made before Raise
// returns. The result is the flag as the window's subscribers left it, starting from false.
bool Navigate(FakeWindow& w, const std::string& url, FrameRef frame = {}) {
  bool cancel = false;
  w.Raise(
      [&](WebBrowserEvents& e) { e.BeforeNavigate2(frame, url, 0, "", "", "", cancel, nullptr); });
  return cancel;
}

class BrowserObjectsTest : public ::testing::Test {
 protected:
  FakeWindowList windows;
  RecordingReporter reporter;
  FakePump pump;
  RecordingHost host;
  // Declared last because it is built on the members above and must be destroyed before them. The
  // host is passed twice: first as the screening, then as the listener that hears of windows
  // coming and going.
  IEEvents control{windows, reporter, pump, &host, &host};
};

TEST_F(BrowserObjectsTest, EnabledStartsOffAndASecondSwitchOnChangesNothing) {
  auto w = windows.Open(1, "http://a.localhost/");
  EXPECT_FALSE(control.Enabled());
  control.SetEnabled(true);
  ASSERT_TRUE(control.Enabled());
  cBrowserEvents* tracker = control.Tracker();
  // Creation makes one pass, the control a second one after handing over its collection.
  EXPECT_EQ(tracker->Passes(), 2);
  control.SetEnabled(true);
  EXPECT_EQ(control.Tracker(), tracker);
  EXPECT_EQ(control.Browsers().Count(), 1);
  EXPECT_EQ(w->Subscribers(), 1u);

  control.SetEnabled(false);
  EXPECT_FALSE(control.Enabled());
  EXPECT_EQ(w->Subscribers(), 0u);
  // Switching off must also end the subscription to the window list, or a window opened later
  // would still reach the control.
  EXPECT_TRUE(windows.sinks.empty());
  EXPECT_FALSE(Navigate(*w, "http://a.localhost/x"));
  // Empty for two reasons: the navigation after switching off reached nobody, and a window that
  // was already open when the control was switched on is not announced with BrowserCreated.
  EXPECT_TRUE(host.log.empty());
}

TEST_F(BrowserObjectsTest, TheEventsThatAreDecidedGoStraightToTheScreeningAndCancelGoesBack) {
  auto w = windows.Open(7, "http://page.localhost/now");
  control.SetEnabled(true);
  host.cancelNavigations = true;
  host.eatPopUps = true;
  // Another subscriber of the window sees the navigation the screening then refuses.
  auto other = std::make_shared<test::NavigationSink>();
  w->Advise(other);
  EXPECT_TRUE(Navigate(*w, "http://ads.localhost/x", {"F1", false}));
  // One the browser tells of by itself as well is only decided.
  bool told = false;
  w->Raise([&](WebBrowserEvents& e) {
    e.BeforeNavigate2({}, "http://told.localhost/", kNavigationToldByBrowser, "", "", "", told,
                      nullptr);
  });
  EXPECT_TRUE(told);
  w->Raise([](WebBrowserEvents& e) { e.TitleChange("Hello"); });
  // Leaves no log entry, but lets pending events run once; that is the extra run counted at the
  // end.
  w->Raise([](WebBrowserEvents& e) { e.ProgressChange(3, 10); });
  bool cancel = false;
  WebBrowserPtr none;
  w->Raise([&](WebBrowserEvents& e) { e.NewWindow2(none, cancel); });
  EXPECT_TRUE(cancel);
  // The events the program does not decide on need nothing.
  w->Raise([](WebBrowserEvents& e) { e.DocumentComplete({}, "http://page.localhost/now"); });
  w->Raise([](WebBrowserEvents& e) { e.DownloadBegin(); });
  EXPECT_EQ(host.log, (std::vector<std::string>{
                          "screen http://ads.localhost/x cancelled",
                          "decide http://told.localhost/ cancelled",
                          "screen title http://page.localhost/now",
                          "pop-up of http://page.localhost/now",
                      }));
  // Both navigations were refused, yet the second subscriber got both: setting Cancel does not
  // stop the event from reaching the window's other subscribers.
  EXPECT_EQ(other->navigations,
            (std::vector<std::string>{"http://ads.localhost/x", "http://told.localhost/"}));
  EXPECT_EQ(pump.runs, 2 + 1);  // two passes, then one after the progress event
  EXPECT_TRUE(reporter.reports.empty());
}

// Guards against keeping "the current window" in shared state: b's event is handled in the middle
// of a's, and a's next title change must still hand over a and not b.
TEST_F(BrowserObjectsTest, InterleavedWindowsEachHandTheirOwnWindow) {
  auto a = windows.Open(1, "http://a.localhost/");
  auto b = windows.Open(2, "http://b.localhost/");
  control.SetEnabled(true);
  // b's title changes while a's progress event lets pending events run.
  pump.onRun = [&] { b->Raise([](WebBrowserEvents& e) { e.TitleChange("b"); }); };
  a->Raise([](WebBrowserEvents& e) { e.ProgressChange(1, 2); });
  a->Raise([](WebBrowserEvents& e) { e.TitleChange("a"); });
  EXPECT_EQ(host.log, (std::vector<std::string>{
                          "screen title http://b.localhost/",
                          "screen title http://a.localhost/",
                      }));
}

// The first window of a handle gets the plain key; later ones find it taken and get the lowest
// free counter in front, so three windows of handle 7 give _7_, 1_7_ and 2_7_. Handle 3 clashes
// with nothing and stays plain.
TEST_F(BrowserObjectsTest, ConnectionKeysOfSameHandleGetACounterInFront) {
  windows.Open(7, "");
  windows.Open(7, "");
  windows.Open(7, "");
  windows.Open(3, "");
  control.SetEnabled(true);
  EXPECT_EQ(control.Tracker()->ConnectionKeys(),
            (std::vector<std::string>{"_7_", "1_7_", "2_7_", "_3_"}));
}

TEST_F(BrowserObjectsTest, AnOpenedWindowIsAttachedAndAnnounced) {
  windows.Open(1, "");
  control.SetEnabled(true);
  auto w = windows.Open(2, "http://new.localhost/");
  EXPECT_EQ(host.log, (std::vector<std::string>{"BrowserCreated 2"}));
  ASSERT_EQ(control.Browsers().Count(), 2);
  EXPECT_EQ(control.Browsers().Item(2), w);
  // The passes made while switching on are not added in: after an opening the count stands at 1.
  EXPECT_EQ(control.Tracker()->Passes(), 1);
  EXPECT_EQ(w->Subscribers(), 1u);

  // Every window already has a connection: nothing happens.
  host.log.clear();
  control.Tracker()->m_oShell_WindowRegistered(0);
  EXPECT_TRUE(host.log.empty());
}

TEST_F(BrowserObjectsTest, AfterAnOpeningOnlyFourClosingsAreFollowed) {
  std::vector<WebBrowserPtr> opened;
  control.SetEnabled(true);
  for (int i = 0; i < 6; ++i) opened.push_back(windows.Open(10 + i, ""));
  // Drops the six BrowserCreated entries, so that the log below holds closings alone.
  host.log.clear();
  for (int i = 0; i < 5; ++i) windows.Close(opened[static_cast<std::size_t>(i)]);
  EXPECT_EQ(host.log, std::vector<std::string>(4, "BrowserDestroyed"));
  // The fifth closing was ignored: its window is still listed.
  EXPECT_EQ(control.Browsers().Count(), 2);
}

// In the search, up to four transient failures are overcome and a fifth gives up without a report.
// What counts as transient depends on the place: kObjectRequired is retried in the search, but
// ends the announcement at once and is reported at 237.
TEST_F(BrowserObjectsTest, TransientFailuresOfAnOpeningAreRetriedFourTimes) {
  // Where the failures happen: reading a known window's handle while searching for the new one
  // (the search's rule), or announcing the new window (the opening's rule).
  enum Where { kSearch, kAnnounce };
  struct Case {
    const char* name;
    Where where;
    int failures;
    int failure;
    // The number of announcement attempts, failed ones included. Four failures and a success make
    // 5; five failures also make 5, because no sixth attempt follows.
    std::size_t announced;
    std::vector<int> reported;
  };
  const Case cases[] = {
      {"search: three", kSearch, 3, BrowserFailure::kServerUnavailable, 1, {}},
      {"search: four", kSearch, 4, BrowserFailure::kObjectRequired, 1, {}},
      {"search: five", kSearch, 5, BrowserFailure::kServerUnavailable, 0, {}},
      {"search: negative codes", kSearch, 5, -5, 0, {}},
      {"search: automation error", kSearch, 2, BrowserFailure::kUnspecified, 1, {}},
      {"search: any other failure", kSearch, 1, Failure::kInternalError, 0, {222}},
      {"announce: four", kAnnounce, 4, BrowserFailure::kUnspecified, 5, {}},
      {"announce: five", kAnnounce, 5, BrowserFailure::kUnspecified, 5, {}},
      {"announce: not connected", kAnnounce, 1, BrowserFailure::kServerUnavailable, 2, {}},
      {"announce: object required", kAnnounce, 1, BrowserFailure::kObjectRequired, 1, {237}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindowList list;
    RecordingReporter reports;
    RecordingHost events;
    IEEvents ie(list, reports, pump, nullptr, &events);
    auto old = list.Open(1, "");
    ie.SetEnabled(true);
    // The failures are set only after switching on, so that they strike the opening of window 2
    // and not the first passes over window 1.
    if (c.where == kSearch) {
      old->hwndFailures = c.failures;
      old->hwndFailure = c.failure;
    } else {
      events.createdFailures = c.failures;
      events.createdFailure = c.failure;
    }
    list.Open(2, "");
    EXPECT_EQ(events.log, std::vector<std::string>(c.announced, "BrowserCreated 2"));
    // The new window joins the collection before it is announced, so it is counted even when all
    // five announcements fail. When the search gives up it was never added, and the count stays 1.
    EXPECT_EQ(ie.Browsers().Count(), c.announced > 0 ? 2 : 1);
    EXPECT_EQ(reports.Locations(), c.reported);
  }
}

TEST_F(BrowserObjectsTest, AFailingScreeningIsReportedAndCancelKeepsItsValue) {
  auto w = windows.Open(1, "");
  control.SetEnabled(true);
  host.fail = true;
  EXPECT_FALSE(Navigate(*w, "http://a.localhost/"));
  bool cancel = false;
  WebBrowserPtr none;
  w->Raise([&](WebBrowserEvents& e) { e.NewWindow2(none, cancel); });
  EXPECT_FALSE(cancel);
  w->Raise([](WebBrowserEvents& e) { e.TitleChange("t"); });
  // One location per event kind, in the order raised: navigation 205, new window 212, title change
  // 215. The failures end in the reporter and do not escape from Raise.
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{205, 212, 215}));
}

// The opener is deliberately not the window opened last, so taking the newest window's address
// would fail here. If the opener's address cannot be read, the screening is still asked, with an
// empty address, and nothing is reported.
TEST_F(BrowserObjectsTest, NewWindowCarriesTheRequestingWindowsAddress) {
  auto opener = windows.Open(1, "http://opener.localhost/page");
  windows.Open(2, "http://last.localhost/");
  control.SetEnabled(true);
  host.eatPopUps = true;
  struct Case {
    bool locationFails;
    const char* expected;
  };
  for (const Case& c :
       {Case{false, "pop-up of http://opener.localhost/page"}, Case{true, "pop-up of "}}) {
    host.log.clear();
    opener->locationFails = c.locationFails;
    bool cancel = false;
    WebBrowserPtr none;
    opener->Raise([&](WebBrowserEvents& e) { e.NewWindow2(none, cancel); });
    EXPECT_TRUE(cancel);
    EXPECT_EQ(host.log, std::vector<std::string>{c.expected});
    EXPECT_TRUE(reporter.reports.empty());
  }
}

// Both events are raised on the same connection, which the pass inside the first one drops. It has
// to stay alive until the handler returns, or the title change would run on a destroyed object.
// Afterwards a has exactly one subscriber again: its new connection.
TEST_F(BrowserObjectsTest, APassDuringAHandlerLeavesTheRunningHandlerIntact) {
  auto a = windows.Open(1, "");
  auto b = windows.Open(2, "");
  control.SetEnabled(true);
  // While a's progress event lets events run, b closes: the pass drops a's connection too.
  pump.onRun = [&] { windows.Close(b); };
  a->Raise([](WebBrowserEvents& e) {
    e.ProgressChange(5, 9);
    e.TitleChange("still here");
  });
  EXPECT_EQ(host.log, (std::vector<std::string>{"BrowserDestroyed", "screen title "}));
  EXPECT_EQ(a->Subscribers(), 1u);
  EXPECT_EQ(b->Subscribers(), 0u);
}

TEST(cBrowsersTest, ItemIsOneBasedAndFailsOutOfRange) {
  cBrowsers browsers;
  // Count() is 0 here, so this asks for item 0, just below the valid range; Item(2) with one
  // window tests just above it.
  EXPECT_THROW(browsers.Item(browsers.Count()), Failure);
  auto w = std::make_shared<FakeWindow>(4, "");
  browsers.Add(w);
  EXPECT_EQ(browsers.Item(1), w);
  EXPECT_THROW(browsers.Item(2), Failure);
  browsers.Clear();
  EXPECT_EQ(browsers.Count(), 0);
}

TEST(cBrowserTest, AConnectionWithoutScreeningReportsTheEventsItDecides) {
  RecordingReporter reporter;
  FakePump pump;
  auto w = std::make_shared<FakeWindow>(1, "http://a.localhost/");
  auto connection = std::make_shared<cBrowser>(reporter, pump, nullptr);
  connection->SetBrowser(w);
  bool cancel = false;
  WebBrowserPtr none;
  w->Raise([](WebBrowserEvents& e) { e.DownloadBegin(); });
  w->Raise([&](WebBrowserEvents& e) {
    e.BeforeNavigate2({}, "http://b.localhost/", 0, "", "", "", cancel, nullptr);
  });
  w->Raise([&](WebBrowserEvents& e) { e.NewWindow2(none, cancel); });
  w->Raise([](WebBrowserEvents& e) { e.TitleChange("t"); });
  EXPECT_FALSE(cancel);
  // A missing screening is reported at the same three locations as one that throws, and Cancel
  // stays false. DownloadBegin needs no decision and adds no report.
  EXPECT_EQ(reporter.Locations(), (std::vector<int>{205, 212, 215}));
  connection.reset();
  EXPECT_EQ(w->Subscribers(), 0u);
}

// Takes the answer of every navigation and title change over, as a question to the user does.
class TakingScreening : public BrowserScreening {
 public:
  void BeforeNavigate2(const std::string&, bool&, LaterAnswer* later) override {
    answers.push_back(later ? later->TakeOver() : nullptr);
  }
  void DecideNavigation(const std::string&, bool&, LaterAnswer* later) override {
    answers.push_back(later ? later->TakeOver() : nullptr);
  }
  void TitleChange(BrowserWindow&, LaterAnswer* later) override {
    answers.push_back(later ? later->TakeOver() : nullptr);
  }
  void NewWindow(const std::string&, bool&) override {}
  // In the order the events came, which the test relies on to pick an answer by index. An event
  // that offers no LaterAnswer leaves an empty entry, so the positions still match.
  std::vector<LaterAnswer::Give> answers;
};

TEST(cBrowserTest, AnAnswerGivenLaterReachesTheBrowserAndAWindowGoneMeanwhileIsLeftAlone) {
  RecordingReporter reporter;
  FakePump pump;
  TakingScreening screening;
  auto w = std::make_shared<FakeWindow>(1, "http://a.localhost/");
  auto connection = std::make_shared<cBrowser>(reporter, pump, &screening);
  connection->SetBrowser(w);
  std::vector<bool> navigation;
  LaterAnswer fromBrowser([&](bool refuse) { navigation.push_back(refuse); });
  bool cancel = false;
  w->Raise([&](WebBrowserEvents& e) {
    e.BeforeNavigate2({}, "http://b.localhost/", 0, "", "", "", cancel, &fromBrowser);
  });
  w->Raise([](WebBrowserEvents& e) { e.TitleChange("t"); });
  // Raised twice to get two separate answers: one is given while the window exists, the other
  // after it has gone.
  w->Raise([](WebBrowserEvents& e) { e.TitleChange("t"); });
  ASSERT_EQ(screening.answers.size(), 3u);
  for (const auto& answer : screening.answers) ASSERT_TRUE(answer);
  EXPECT_TRUE(fromBrowser.Taken());
  screening.answers[0](true);
  EXPECT_EQ(navigation, std::vector<bool>{true});
  // Letting a title change pass asks nothing of the window; only a refusal makes it quit.
  screening.answers[1](false);
  EXPECT_EQ(w->quits, 0);
  screening.answers[1](true);
  EXPECT_EQ(w->quits, 1) << "a refused title change closes its window";
  // The window closed and its connection went before the last answer came.
  std::weak_ptr<FakeWindow> gone = w;
  connection.reset();
  w.reset();
  // The unused answer is still stored at this point, so this shows that it does not keep the
  // window alive. Calling it afterwards must notice that the window is gone and do nothing.
  EXPECT_TRUE(gone.expired());
  screening.answers[2](true);
  EXPECT_FALSE(cancel);
  EXPECT_TRUE(reporter.reports.empty());
}

}  // namespace
}  // namespace gobbleroo
