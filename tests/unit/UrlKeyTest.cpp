#include <gtest/gtest.h>

#include "core/policy/UrlKey.h"

namespace gobbleroo {
namespace {

TEST(UrlKeyTest, NavigationAndPopUpKeys) {
  struct Case {
    const char* url;
    const char* navigation;
    const char* popUp;
  } cases[] = {
      {"http://Ads.Example.COM/banner/x.gif", "http://ads.example.com/", "http://ads.example.com/"},
      {"HTTP://HOST/", "http://host/", "http://host/"},
      {"http://host", "http://host", ""},
      {"http://host:8080/a", "http://host:8080/", "http://host:8080/"},
      // No password typed into an address reaches a list.
      {"http://user:pw@host/a", "http://host/", "http://host/"},
      {"https://User@Host:8443/x", "https://host:8443/", "https://host:8443/"},
      {"http://a@b@host", "http://host", ""},
      {"http://host?mail=a@b/x", "http://host?mail=a@b/", "http://host?mail=a@b/"},
      {"http://h/", "http://h/", "http://h/"},
      {"http://h?q=/x", "http://h?q=/", "http://h?q=/"},
      // Every https site keeps a key of its own.
      {"https://secure.example/login", "https://secure.example/", "https://secure.example/"},
      {"https://Other.example/", "https://other.example/", "https://other.example/"},
      {"https://bare.example", "https://bare.example", ""},
      {"http://xn--bcher-kva.example/b", "http://xn--bcher-kva.example/",
       "http://xn--bcher-kva.example/"},
      // Only ASCII letters fold; bytes above 0x7f stay as they are, also eight at a time.
      {"http://B\xc3\x89"
       "CHER\xc1\xda.EXAMPLE/x",
       "http://b\xc3\x89"
       "cher\xc1\xda.example/",
       "http://b\xc3\x89"
       "cher\xc1\xda.example/"},
      {"about:blank", "about:blank", ""},
      {"file:///home/u/a.html", "file:///", "file:///"},
      {"data:text/html,<b>x</b>", "data:text/html,<b>x</b>", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UrlKey::ForNavigation(c.url), c.navigation) << c.url;
    EXPECT_EQ(UrlKey::ForPopUp(c.url), c.popUp) << c.url;
  }
}

TEST(UrlKeyTest, RequestKeysGiveWebSocketsTheKeyOfTheirWebScheme) {
  struct Case {
    const char* url;
    const char* key;
  } cases[] = {
      {"http://Ads.example/x.js", "http://ads.example/"},
      {"ws://Ads.example:81/socket", "http://ads.example:81/"},
      {"WSS://ads.example/s", "https://ads.example/"},
      {"wss://ads.example", "https://ads.example"},
      {"blob:http://ads.example/1", "blob:http://ads.example/"},
      {"wsx://a/", "wsx://a/"},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlKey::ForRequest(c.url), c.key) << c.url;
}

TEST(UrlKeyTest, TitleChangeSkipsShortLocationsAndOtherwiseCutsLikeNavigation) {
  std::string key = "unchanged";
  EXPECT_FALSE(UrlKey::ForTitleChange("http://a", key));
  EXPECT_FALSE(UrlKey::ForTitleChange("", key));
  EXPECT_EQ(key, "unchanged");
  EXPECT_TRUE(UrlKey::ForTitleChange("http://a/", key));
  EXPECT_EQ(key, "http://a/") << "a one-letter host is screened";
  EXPECT_TRUE(UrlKey::ForTitleChange("https://Shop.example/cart", key));
  EXPECT_EQ(key, "https://shop.example/");
}

TEST(UrlKeyTest, OnlyWebKeysAreScreened) {
  for (const char* key : {"http://a/", "https://a/", "http://a"}) {
    EXPECT_TRUE(UrlKey::IsScreened(key)) << key;
  }
  for (const char* key :
       {"", "about:blank", "file:///", "data:x", "chrome://newtab/", "http:/x", "ftp://a/"}) {
    EXPECT_FALSE(UrlKey::IsScreened(key)) << key;
  }
}

}  // namespace
}  // namespace gobbleroo
