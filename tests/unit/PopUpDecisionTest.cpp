/*
 * Checks when a pop-up is eaten and what is counted, by passing requester addresses through the
 * fixture's PopUp and reading back the cancel flag and the two counters. The tests cover the
 * pop-up mode against the lists and the Control key, the key taken from the requester's address, a
 * failing keyboard, and a counter past 32767.
 */
#include "PolicyFixture.h"

namespace gobbleroo {
namespace {

class PopUpDecisionTest : public test::PolicyFixture {};

TEST_F(PopUpDecisionTest, DecisionTableByModeListsAndControlKey) {
  const std::string opener = "http://opener.example/page.html";
  const std::string key = "http://opener.example/";
  // Modes 0, 7 and -1 expect what mode 1 does: eaten unless allowed. Mode 2 eats a blocked key
  // that is not also allowed, and mode 3 eats nothing.
  struct Case {
    int mode;
    bool allowed;
    bool blocked;
    bool eaten;
  } cases[] = {
      {1, false, false, true},  {1, false, true, true},   {1, true, false, false},
      {1, true, true, false},   {2, false, false, false}, {2, true, false, false},
      {2, true, true, false},   {2, false, true, true},   {3, false, false, false},
      {3, false, true, false},  {3, true, true, false},   {0, true, false, false},
      {0, false, true, true},   {0, false, false, true},  {7, true, true, false},
      {-1, false, false, true},
  };
  for (const Case& c : cases) {
    for (bool control : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " allowed " << c.allowed
                                        << " blocked " << c.blocked << " control " << control);
      // A fresh state for each run, since list entries and counters would otherwise carry over and
      // break the exact counts of 1 and 0 below.
      test::PolicyEnv env;
      if (c.allowed) env.state.lists.AddURL(key, ListCategory::kAllowed);
      if (c.blocked) env.state.lists.AddURL(key, ListCategory::kBlocked);
      env.state.options.PopUpMode = static_cast<std::int16_t>(c.mode);
      env.keyboard.control = control;
      const bool eaten = c.eaten && !control;
      EXPECT_EQ(env.PopUp(opener), eaten);
      EXPECT_EQ(env.state.counters.intPopUpsEaten, eaten ? 1 : 0);
      EXPECT_EQ(env.state.counters.intPopUpsAllowed, !eaten && !control ? 1 : 0)
          << "the Control key skips the count";
      EXPECT_TRUE(env.reporter.reports.empty());
    }
  }
}

TEST_F(PopUpDecisionTest, TheKeyOfTheRequestingWindowDecides) {
  state.lists.AddURL("http://friend.example/", ListCategory::kAllowed);
  state.lists.AddURL("https://bank.example/", ListCategory::kAllowed);
  struct Case {
    const char* requester;
    bool eaten;
  } cases[] = {
      {"http://friend.example/news/1.html", false},
      {"http://FRIEND.example/", false},
      {"http://friend.example", true},  // no "/" after the host: empty key
      {"", true},
      {"https://bank.example/account", false},
      {"https://other.example/", true},  // https sites no longer share one key
  };
  for (const auto& c : cases) EXPECT_EQ(PopUp(c.requester), c.eaten) << c.requester;
  // Rows three, four and six are eaten; the other three open and are counted as allowed.
  EXPECT_EQ(state.counters.intPopUpsEaten, 3);
  EXPECT_EQ(state.counters.intPopUpsAllowed, 3);
}

TEST_F(PopUpDecisionTest, AFailureIsReportedAndThePopUpOpens) {
  // The keyboard fake throws; the exception must not escape, the cancel flag stays false and
  // neither counter moves.
  keyboard.fail = true;
  EXPECT_FALSE(PopUp("http://x.example/"));
  EXPECT_EQ(reporter.Locations(), std::vector<int>{106});
  EXPECT_EQ(state.counters.intPopUpsEaten + state.counters.intPopUpsAllowed, 0);
}

TEST_F(PopUpDecisionTest, CountersGoPastTheSixteenBitRange) {
  // 32767 is the largest signed 16-bit value; one more must give 32768, neither wrapped nor
  // reported.
  state.counters.intPopUpsEaten = 32767;
  EXPECT_TRUE(PopUp("http://x.example/"));
  EXPECT_EQ(state.counters.intPopUpsEaten, 32768);
  EXPECT_TRUE(reporter.reports.empty());
}

}  // namespace
}  // namespace gobbleroo
