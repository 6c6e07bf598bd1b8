/*
 * Runs StartUpSequence with steps that only note their names, and compares the names noted with
 * the expected order. Recorder supplies the steps, the answers to the questions the sequence asks,
 * and the failures. The first test covers the branches taken on those answers. The second shows
 * that a failure ends the start and is reported when the online checks are not run, but is passed
 * over once they are.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/Failure.h"
#include "core/StartUpSequence.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

// Steps that write down their names; the step named in failAt throws.
struct Recorder {
  // The steps hold a pointer to this recorder, so it must outlive the run. Fields have to be set
  // before this call: autoUpdate and tutorial are copied into their steps here, while minimize and
  // tips are read when their steps run.
  StartUpSequence::Steps Steps() {
    StartUpSequence::Steps steps;
    const auto act = [this](const char* name) { return [this, name] { Note(name); }; };
    const auto value = [this](const char* name, double v) {
      return [this, name, v] {
        Note(name);
        return v;
      };
    };
    steps.autoUpdate = value("autoUpdate", autoUpdate);
    steps.announceCheck = act("announce");
    steps.onlineChecks = act("online");
    steps.loadKeywordLists = act("keywords");
    steps.loadMainWindow = act("main");
    steps.loadLists = act("lists");
    steps.minimizeToTrayOnStartup = [this] {
      Note("minimize?");
      return minimize;
    };
    steps.hideMainWindow = act("hide");
    steps.showMainWindow = act("show");
    steps.showTips = [this] {
      Note("tips?");
      return tips;
    };
    steps.showTipsWindow = act("tips");
    steps.bringTipsToFront = act("tipsFront");
    steps.tutorial = value("tutorial?", tutorial);
    steps.showTutorial = act("tutorial");
    steps.bringNewReleaseToFront = act("releaseFront");
    steps.closeSplash = act("close");
    return steps;
  }
  void Note(const char* name) {
    // Noted before the throw, so a failing step still appears in ran.
    ran.push_back(name);
    if (failAt.count(name) != 0) throw Failure(Failure::kTypeMismatch, name);
  }
  // With these defaults the online checks run and the window goes to the tray; a test that needs
  // the tips or the tutorial sets minimize to 0.
  double autoUpdate = 1;
  int minimize = 1;
  int tips = 1;
  double tutorial = 0;
  std::set<std::string> failAt;
  std::vector<std::string> ran;
};

TEST(StartUpSequenceTest, StepsInOrderForEachWayOfStarting) {
  using Names = std::vector<std::string>;
  // Only an autoUpdate of exactly 1 brings the announcement and the online checks; 0 and 2 both
  // skip them. Hiding the window skips tips and tutorial altogether. When it is shown, tipsFront
  // runs even with tips at 0, and the tutorial opens only if its stored value is 0.
  const struct Case {
    const char* name;
    double autoUpdate;
    int minimize, tips;
    double tutorial;
    Names ran;
  } cases[] = {
      {"first start: into the tray, no tips, no tutorial", 1, 1, 1, 0,
       Names{"autoUpdate", "announce", "online", "keywords", "main", "lists", "minimize?", "hide",
             "releaseFront", "close"}},
      {"shown with tips and a first tutorial, tutorial last", 0, 0, 1, 0,
       Names{"autoUpdate", "keywords", "main", "lists", "minimize?", "show", "tips?", "tips",
             "tipsFront", "tutorial?", "tutorial", "releaseFront", "close"}},
      {"no tips, tutorial seen", 2, 0, 0, 1,
       Names{"autoUpdate", "keywords", "main", "lists", "minimize?", "show", "tips?", "tipsFront",
             "tutorial?", "releaseFront", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    recorder.autoUpdate = c.autoUpdate;
    recorder.minimize = c.minimize;
    recorder.tips = c.tips;
    recorder.tutorial = c.tutorial;
    test::RecordingReporter reporter;
    StartUpSequence::Run(recorder.Steps(), reporter);
    EXPECT_EQ(recorder.ran, c.ran);
    EXPECT_TRUE(reporter.reports.empty());
  }
}

TEST(StartUpSequenceTest, AFailureStopsTheStartUpOnlyBeforeTheOnlineChecks) {
  {
    Recorder offline;
    // Without the online checks the failure at "tutorial?" is reported at 151 and the remaining
    // steps, releaseFront and close, do not run.
    offline.autoUpdate = 0;
    offline.minimize = 0;
    offline.failAt = {"tutorial?"};
    test::RecordingReporter reporter;
    StartUpSequence::Run(offline.Steps(), reporter);
    EXPECT_EQ(offline.ran.back(), "tutorial?") << "the splash stays open";
    EXPECT_EQ(reporter.Locations(), std::vector<int>{151});
  }
  {
    Recorder unreadable;
    // The very first answer fails, before it is known whether the online checks will run, so this
    // too counts as a failure before them.
    unreadable.failAt = {"autoUpdate"};
    test::RecordingReporter reporter;
    StartUpSequence::Run(unreadable.Steps(), reporter);
    EXPECT_EQ(unreadable.ran, std::vector<std::string>{"autoUpdate"});
    EXPECT_EQ(reporter.Locations(), std::vector<int>{151});
  }
  {
    Recorder online;
    online.minimize = 0;
    // Failures from the online checks on neither stop the sequence nor reach the reporter: "tips"
    // fails and tipsFront still follows. The failure at "tutorial?" leads to the tutorial being
    // shown.
    online.failAt = {"online", "main", "tips", "tutorial?", "close"};
    test::RecordingReporter reporter;
    StartUpSequence::Run(online.Steps(), reporter);
    EXPECT_EQ(online.ran,
              (std::vector<std::string>{"autoUpdate", "announce", "online", "keywords", "main",
                                        "lists", "minimize?", "show", "tips?", "tips", "tipsFront",
                                        "tutorial?", "tutorial", "releaseFront", "close"}))
        << "every failure ignored; an unreadable Tutorial counts as 0";
    EXPECT_TRUE(reporter.reports.empty());
  }
}

}  // namespace
}  // namespace gobbleroo
