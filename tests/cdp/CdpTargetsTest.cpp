#include <gtest/gtest.h>

#include <memory>

#include "browser/cdp/CdpTargets.h"

namespace gobbleroo {
namespace {

class CdpTargetsTest : public ::testing::Test {
 protected:
  std::shared_ptr<CdpWindow> Add(const char* id) {
    auto window = std::make_shared<CdpWindow>(nullptr, id, targets.NextHandle());
    targets.Add(window);
    return window;
  }
  CdpTargets targets;
};

TEST_F(CdpTargetsTest, SessionsAndFramesAtAnyDepthLeadToTheirPage) {
  const auto page = Add("T1");
  Add("T2");
  targets.AddSession("S1", "T1");
  targets.AddFrame("F1", "T1");
  targets.AddSession("S3", "T1");  // an out-of-process frame's own session
  targets.AddFrame("F2", "T1");
  EXPECT_EQ(targets.PageOfFrame("T1"), page);  // a page holds its own top frame
  EXPECT_EQ(targets.PageOfFrame("F2"), page);
  EXPECT_EQ(targets.PageOfSession("S3"), page);
  EXPECT_EQ(targets.PageOfSession(""), nullptr);
  EXPECT_EQ(targets.PageOfFrame("F404"), nullptr);
  targets.RemoveFrame("F1");
  EXPECT_EQ(targets.PageOfFrame("F1"), nullptr);
  EXPECT_EQ(targets.TakeSession("S1"), "T1");
  EXPECT_EQ(targets.PageOfSession("S1"), nullptr);
  targets.ForgetSessionsAndFrames();
  EXPECT_EQ(targets.PageOfSession("S3"), nullptr);
  EXPECT_EQ(targets.PageOfFrame("F2"), nullptr);
}

TEST_F(CdpTargetsTest, AWindowLeavesInTwoStepsAndTakesItsFramesAlong) {
  const auto first = Add("T1");
  const auto second = Add("T2");
  targets.AddFrame("F1", "T1");
  targets.AddFrame("F2", "T2");
  // Another window under the same target is not the one listed.
  EXPECT_FALSE(targets.Unpage(std::make_shared<CdpWindow>(nullptr, "T1", 99)));
  ASSERT_TRUE(targets.Unpage(first));
  EXPECT_EQ(targets.Page("T1"), nullptr);
  EXPECT_EQ(targets.Windows().size(), 2u);  // still listed while its closing is raised
  targets.Unlist(first);
  EXPECT_EQ(targets.Windows(), std::vector<std::shared_ptr<CdpWindow>>{second});
  EXPECT_EQ(targets.PageOfFrame("F1"), nullptr);
  EXPECT_EQ(targets.PageOfFrame("F2"), second);
  // Its frames are gone with it, not left to whatever comes under its target next.
  Add("T1");
  EXPECT_EQ(targets.PageOfFrame("F1"), nullptr);
}

TEST_F(CdpTargetsTest, WindowsAreTakenNewestFirstAndHandlesAreNeverReused) {
  const auto first = Add("T1");
  const auto second = Add("T2");
  EXPECT_NE(first->HWND(), second->HWND());
  EXPECT_EQ(targets.TakeLast(), second);
  EXPECT_EQ(targets.Page("T2"), nullptr);
  EXPECT_EQ(targets.TakeLast(), first);
  EXPECT_EQ(targets.TakeLast(), nullptr);
  EXPECT_GT(Add("T1")->HWND(), second->HWND());
}

}  // namespace
}  // namespace gobbleroo
