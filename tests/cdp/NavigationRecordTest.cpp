#include "browser/cdp/NavigationRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gobbleroo {
namespace {

class TellingScreening : public RequestScreening {
 public:
  bool Refuses(const std::string&, const std::string&) override { return false; }
  void Navigated(const std::string& URL) override { told.push_back(URL); }
  std::vector<std::string> told;
};

using Told = std::vector<std::string>;

// Each take is told with the next one, so that the hold, which learns of a document a little
// after the browser's event, can still say that it counts nothing here: the next event of that
// address (without its fragment) is skipped, once.
TEST(NavigationRecordTest, EachTakeIsToldWithTheNextSoThatTheHoldCanSkipADocument) {
  TellingScreening screening;
  NavigationRecord record;
  record.SetScreening(&screening);
  record.Told({"http://a.localhost/", "http://eaten.localhost/p#top", "http://a.localhost/f"});
  EXPECT_EQ(screening.told, Told{});
  record.Skip("http://eaten.localhost/p");
  // Or the hold skips it before its event comes.
  record.Skip("http://early.localhost/");
  record.Told({"http://early.localhost/", "http://b.localhost/"});
  EXPECT_EQ(screening.told, (Told{"http://a.localhost/", "http://a.localhost/f"}));
  // One skip stands for one document: the next one of that address counts.
  record.Told({"http://eaten.localhost/p", ""});
  EXPECT_EQ(screening.told,
            (Told{"http://a.localhost/", "http://a.localhost/f", "http://b.localhost/"}));
  record.Skip("");  // nothing to skip
  record.Flush();
  EXPECT_EQ(screening.told, (Told{"http://a.localhost/", "http://a.localhost/f",
                                  "http://b.localhost/", "http://eaten.localhost/p"}));
  record.Flush();
  EXPECT_EQ(screening.told.size(), 4u);
}

}  // namespace
}  // namespace gobbleroo
