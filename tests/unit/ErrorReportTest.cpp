/*
 * Checks what an error report sends: the path and query, the percent encoding, and the folders
 * taken out of the description. A fetcher that merely records addresses stands in for the network,
 * so Send can be watched without a server and can be made to fail. WithoutHome and WithoutPaths
 * are tested alone first, and then one call to Send shows that folders are gone from the final
 * address. The last test covers how VendorServer::Base chooses and trims the server address.
 */
#include <gtest/gtest.h>

#include "core/Failure.h"
#include "core/online/ErrorReport.h"
#include "core/online/VendorServer.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

// Answers from memory. Setting fail makes each later call throw a network Failure, until it is
// cleared.
class ScriptedFetcher : public HttpFetcher {
 public:
  std::string OpenURL(const std::string& url) override {
    // Recorded before the check of fail, so a refused call still counts; the Send test expects 2
    // addresses after one success and one failure.
    urls.push_back(url);
    if (fail) throw Failure(Failure::kNetworkError, "refused");
    return "thanks";
  }
  std::vector<std::string> urls;
  bool fail = false;
};

// Each byte outside the plain set becomes its own %XX with capital digits, so the two bytes of a
// UTF-8 letter give %C3%A9. A blank is %20, because a plus sign would be ambiguous. An empty
// description still leaves its key in the query, and a negative number keeps its sign.
TEST(ErrorReportTest, PathAndQueryKeepKeysAndOrderWithEncodedValues) {
  struct Case {
    int location;
    int number;
    std::string description;
    std::string expected;
  } cases[] = {
      {176, 13, "Type mismatch",
       "/products/errorreport.asp?application=Gobbleroo111&errorlocation=176&errornumber=13"
       "&errordescription=Type%20mismatch"},
      {183, -5, "a&b=c+d",  // a server reads "+" as a space
       "/products/errorreport.asp?application=Gobbleroo111&errorlocation=183"
       "&errornumber=-5&errordescription=a%26b%3Dc%2Bd"},
      {1, 0, "",
       "/products/errorreport.asp?application=Gobbleroo111&errorlocation=1"
       "&errornumber=0&errordescription="},
      {2, 7, "100% /x?#\r\n\xc3\xa9",
       "/products/errorreport.asp?application=Gobbleroo111&errorlocation=2&errornumber=7"
       "&errordescription=100%25%20%2Fx%3F%23%0D%0A%C3%A9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorReport::PathAndQuery(c.location, c.number, c.description), c.expected);
  }
}

TEST(ErrorReportTest, EncodingIgnoresTheLocale) {
  const bool ran = test::UnderCommaDecimalLocales([](const std::string& locale) {
    SCOPED_TRACE(locale);
    // In some locales the byte E9 is a letter, and a test by character class would let it through
    // unencoded. The point in 1.5 has to stay a point.
    EXPECT_EQ(ErrorReport::PercentEncode("caf\xe9 \xc3\xa9 1.5"), "caf%E9%20%C3%A9%201.5");
    // A number printed by the rules of the locale could get a grouping mark, as in 12.345.
    EXPECT_EQ(ErrorReport::PathAndQuery(12345, -1, ""),
              "/products/errorreport.asp?application=Gobbleroo111&errorlocation=12345"
              "&errornumber=-1&errordescription=");
  });
  if (!ran) GTEST_SKIP() << "no comma-decimal locale on this machine (scripts/setup makes one)";
}

TEST(ErrorReportTest, SendGoesToTheServerBaseAndIgnoresFailures) {
  ScriptedFetcher fetcher;
  // The base ends in a slash and the path begins with one; the address must have just one between
  // them.
  ErrorReport::Send(fetcher, "http://127.0.0.1:8080/", 176, 13, "x");
  ASSERT_EQ(fetcher.urls.size(), 1u);
  EXPECT_EQ(fetcher.urls[0],
            "http://127.0.0.1:8080/products/errorreport.asp?application=Gobbleroo111"
            "&errorlocation=176&errornumber=13&errordescription=x");
  fetcher.fail = true;
  // Reporting an error must not raise another one, so the Failure of the fetcher stays inside
  // Send.
  EXPECT_NO_THROW(ErrorReport::Send(fetcher, "http://gobbleroo.invalid", 1, 2, "y"));
  EXPECT_EQ(fetcher.urls.size(), 2u);
}

// Home is replaced only where it ends at a path boundary, so /home/alicex is left as it is. A
// closing slash on home makes no difference. A home of "/" or an empty one replaces nothing, as it
// would otherwise match everywhere.
TEST(ErrorReportTest, TheHomeFolderIsNeverSent) {
  struct Case {
    const char* description;
    const char* home;
    const char* sent;
  } cases[] = {
      {"File not found: /home/alice/.local/x.lst", "/home/alice", "File not found: ~/.local/x.lst"},
      {"/home/alice and /home/alice/b", "/home/alice/", "~ and ~/b"},
      {"'/home/alice'", "/home/alice", "'~'"},
      {"/home/alicex/y", "/home/alice", "/home/alicex/y"},
      {"/home/al/home/al", "/home/al", "~~"},
      {"no path here", "/home/alice", "no path here"},
      {"/x/y", "/", "/x/y"},
      {"/x/y", "", "/x/y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(ErrorReport::WithoutHome(c.description, c.home), c.sent);
  }
}

// Whatever folder a path is in (a resolved symbolic link of home, a removable disk), no folder of
// it is sent; the window still shows the whole text.
TEST(ErrorReportTest, NoFolderOfAnyPathIsSent) {
  struct Case {
    const char* description;
    const char* sent;
  } cases[] = {
      {"Disk full (writing /srv/realhome/alice/gobbleroo2004/lists/blockedurls.lst)",
       "Disk full (writing .../blockedurls.lst)"},
      {"File not found (opening /media/alice/USB/lists/notifyurls.lst)",
       "File not found (opening .../notifyurls.lst)"},
      {"12 entries of /home/bob/x.lst are beyond", "12 entries of .../x.lst are beyond"},
      {"the folder /tmp/gobbleroo-1000 is not", "the folder .../gobbleroo-1000 is not"},
      {"'/home/alice/a b.lst', /home/alice/c.lst;", "'.../a b.lst', .../c.lst;"},
      {"Cannot read /home/alice/x.lst: gone", "Cannot read .../x.lst: gone"},
      {"file:///home/alice/page.html", "file://.../page.html"},
      {"Request timed out: http://host.example/products/x.asp",
       "Request timed out: http://host.example/products/x.asp"},
      {"/", ".../"},
      {"no path here, and a/relative/one", "no path here, and a/relative/one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(ErrorReport::WithoutPaths(c.description), c.sent);
  }
  ScriptedFetcher fetcher;
  ErrorReport::Send(fetcher, "http://gobbleroo.invalid", 179, 61,
                    "Disk full (writing /media/alice/lists/x.lst)");
  ASSERT_EQ(fetcher.urls.size(), 1u);
  // The file name has to survive while the folders go, so that the report still tells which file
  // was concerned.
  EXPECT_EQ(fetcher.urls[0].find("alice"), std::string::npos) << fetcher.urls[0];
  EXPECT_NE(fetcher.urls[0].find("x.lst"), std::string::npos) << fetcher.urls[0];
}

// Null and an empty value both give the default, whose .invalid ending is reserved and never
// resolves. A closing slash is cut off.
TEST(VendorServerTest, BaseComesFromTheEnvironmentOrNowhere) {
  EXPECT_EQ(VendorServer::Base(nullptr), "http://gobbleroo.invalid");
  EXPECT_EQ(VendorServer::Base(""), "http://gobbleroo.invalid");
  EXPECT_EQ(VendorServer::Base("http://127.0.0.1:8080/"), "http://127.0.0.1:8080");
}

}  // namespace
}  // namespace gobbleroo
