#include <gtest/gtest.h>

#include "browser/cdp/PopUpOrigin.h"

namespace gobbleroo {
namespace {

TEST(PopUpOriginTest, ABlobAddressNamesTheOriginThatMadeIt) {
  struct Case {
    const char* address;
    const char* maker;  // expected; empty: made by no page a window can show
  };
  const Case cases[] = {
      {"blob:http://site.localhost:8080/6f1c2a40-0000-4000-8000-000000000001",
       "http://site.localhost:8080/"},
      {"blob:https://site.localhost/6f1c2a40-0000-4000-8000-000000000001",
       "https://site.localhost/"},
      {"blob:http://user:pw@site.localhost/6f1c2a40#frag", "http://site.localhost/"},
      // Made by an opaque origin (a sandboxed frame, a data: page) or a local file.
      {"blob:null/6f1c2a40-0000-4000-8000-000000000001", ""},
      {"blob:file:///6f1c2a40-0000-4000-8000-000000000001", ""},
      {"data:text/html,<p>x</p>", ""},
      {"http://site.localhost/", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PopUpOrigin::MakerOf(QString::fromLatin1(c.address)).toStdString(), c.maker)
        << c.address;
  }
}

}  // namespace
}  // namespace gobbleroo
