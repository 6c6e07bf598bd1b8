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

QJsonArray Take(std::initializer_list<std::pair<const char*, int>> events) {
  QJsonArray take;
  for (const auto& [address, opening] : events) take.append(QJsonArray{address, opening});
  return take;
}

// Documents are told as they come; a pop-up's first page waits one take, in which the hold may
// tell that it ate the pop-up: then it counts nothing.
TEST(NavigationRecordTest, APopUpsPageWaitsOneTakeAndCountsNothingWhenThePopUpWasEaten) {
  TellingScreening screening;
  NavigationRecord record;
  record.SetScreening(&screening);
  record.Told(Take({{"http://a.localhost/", 0},
                    {"http://eaten.localhost/p#top", 1},
                    {"http://opened.localhost/p", 1},
                    {"http://a.localhost/frame", 0}}));
  EXPECT_EQ(screening.told,
            (std::vector<std::string>{"http://a.localhost/", "http://a.localhost/frame"}));
  record.Eaten("http://eaten.localhost/p");
  // Or the pop-up is eaten before its page is told.
  record.Eaten("http://again.localhost/");
  record.Told(Take({{"http://again.localhost/", 1}}));
  EXPECT_EQ(screening.told,
            (std::vector<std::string>{"http://a.localhost/", "http://a.localhost/frame",
                                      "http://opened.localhost/p"}));
  // Each eaten pop-up stands for one page: the next one of that address counts.
  record.Told(Take({{"http://eaten.localhost/p", 1}}));
  record.Flush();
  EXPECT_EQ(screening.told,
            (std::vector<std::string>{"http://a.localhost/", "http://a.localhost/frame",
                                      "http://opened.localhost/p", "http://eaten.localhost/p"}));
  record.Eaten("");  // a pop-up opened for no address of its own matches nothing
  record.Told(Take({{"", 1}, {"http://b.localhost/", 1}}));
  record.Flush();
  EXPECT_EQ(screening.told.back(), "http://b.localhost/");
}

}  // namespace
}  // namespace gobbleroo
