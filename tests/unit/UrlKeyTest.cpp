/*
 * Literal addresses go through the static functions of UrlKey and HostSpelling and come back as
 * list keys, parsed address groups or a refusal, which are compared with results written out by
 * hand. A key is the address up to and including its third slash, without user name and password
 * and with the host in one lower-case spelling. The navigation, request, pop-up and title-change
 * functions share that cut and differ in what they do around it, such as rewriting a WebSocket
 * scheme or refusing an address. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/policy/HostSpelling.h"
#include "core/policy/UrlKey.h"

namespace gobbleroo {
namespace {

TEST(UrlKeyTest, NavigationAndPopUpKeys) {
  struct Case {
    const char* url;
    const char* navigation;
    // Empty where the address has no third slash.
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

// Spellings the browser keeps apart in its addresses but connects to alike get one key.
TEST(UrlKeyTest, EverySpellingOfAHostGetsOneKey) {
  // Dots at the end of the host go, also several and also before a port or a query, but a host
  // that is only a dot is kept. An IPv4-mapped address becomes dotted: in 7f00:1 the group 0x7f00
  // gives 127.0 and 0x0001 gives 0.1, together 127.0.0.1.
  struct Case {
    const char* url;
    const char* key;
  } cases[] = {
      {"http://ads.example./x", "http://ads.example/"},
      {"http://Ads.Example..:8080/x", "http://ads.example:8080/"},
      {"http://user@ads.example.?q=/", "http://ads.example?q=/"},
      {"http://ads.example.", "http://ads.example"},
      {"http://[::ffff:7f00:1]:81/x", "http://127.0.0.1:81/"},
      {"http://[::FFFF:127.0.0.1]/x", "http://127.0.0.1/"},
      {"http://[0:0:0:0:0:ffff:c0a8:0101]/", "http://192.168.1.1/"},
      {"ws://[::ffff:7f00:1]:81/s", "http://127.0.0.1:81/"},
      // Other addresses, and what is no host, stay as they are.
      {"http://[::1]/", "http://[::1]/"},
      {"http://[::ffff:0:7f00:1]/", "http://[::ffff:0:7f00:1]/"},
      {"http://[::ffff:127.0.0.01]/", "http://[::ffff:127.0.0.01]/"},
      {"http://[::ffff:7f00:1]x/", "http://[::ffff:7f00:1]x/"},
      {"http://[::ffff:7f00:1/", "http://[::ffff:7f00:1/"},
      {"http://./", "http://./"},
      {"http://a.b/c./d", "http://a.b/"},
      {"file:///", "file:///"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UrlKey::ForRequest(c.url), c.key) << c.url;
    // Deriving a key must be idempotent: a key that went through a second time and changed would
    // no longer equal the stored one.
    EXPECT_EQ(UrlKey::ForNavigation(c.key), c.key) << "a key is its own key: " << c.key;
  }
  // The table above covers requests and navigation; this holds the pop-up key to the same host
  // spelling.
  EXPECT_EQ(UrlKey::ForPopUp("http://ads.example.:8080/x"), "http://ads.example:8080/");
}

TEST(UrlKeyTest, Ipv6AddressesAreReadAsInetPtonReadsThem) {
  struct Case {
    const char* text;
    bool valid;
    std::array<std::uint16_t, 8> groups;
  } cases[] = {
      {"::", true, {}},
      {"::1", true, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"1::", true, {1, 0, 0, 0, 0, 0, 0, 0}},
      {"1:2:3:4:5:6:7:8", true, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"1:2:3:4:5:6:1.2.3.4", true, {1, 2, 3, 4, 5, 6, 0x102, 0x304}},
      {"::ffff:255.0.0.1", true, {0, 0, 0, 0, 0, 0xffff, 0xff00, 1}},
      {"1:2:3:4:5:6:7::", true, {1, 2, 3, 4, 5, 6, 7, 0}},
      {"1:2:3:4:5:6:7:8::", false, {}},  // "::" must stand for at least one group
      {"01234::", false, {}},
      {"1:2:3:4:5:6:7:8:9", false, {}},
      {"1::2::3", false, {}},
      {":1::", false, {}},
      {"1:", false, {}},
      {"12345::", false, {}},
      {"::1.2.3", false, {}},
      {"::1.2.3.4.", false, {}},
      {"::256.1.1.1", false, {}},
      {"::01.1.1.1", false, {}},
      {"::g", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // Zeroed anew for each row, so that groups left by the previous text cannot make this one
    // pass.
    std::array<std::uint16_t, 8> groups{};
    EXPECT_EQ(HostSpelling::ParseIpv6(c.text, groups), c.valid) << c.text;
    // What a refused text leaves in the array is not part of the contract tested here.
    if (c.valid) {
      EXPECT_EQ(groups, c.groups) << c.text;
    }
  }
}

// What the browser's rules must name for an IPv4 address written as IPv6: read back, it is the
// address again.
TEST(UrlKeyTest, AnIpv4AddressHasOneIpv6Spelling) {
  struct Case {
    const char* ipv4;
    const char* mapped;
  } cases[] = {
      {"127.0.0.1", "[::ffff:7f00:1]"},
      {"0.0.0.0", "[::ffff:0:0]"},
      {"10.1.255.16", "[::ffff:a01:ff10]"},
      {"10.0.0.01", ""},
      {"256.0.0.1", ""},
      {"1.2.3", ""},
      {"ads.example", ""},
  };
  for (const Case& c : cases) {
    const std::string mapped = HostSpelling::MappedSpelling(c.ipv4);
    EXPECT_EQ(mapped, c.mapped) << c.ipv4;
    // An empty spelling has no address to read back.
    if (mapped.empty()) continue;
    EXPECT_EQ(UrlKey::ForRequest("ws://" + mapped + ":81/x"),
              "http://" + std::string(c.ipv4) + ":81/")
        << c.ipv4;
  }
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
