#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Failure.h"
#include "core/lists/BlockListParser.h"

namespace gobbleroo {
namespace {

using Texts = std::vector<std::string>;

// Both keys of each host ("ads.example.com" or a domain "*.example.com"), http first.
Texts KeysOf(const Texts& hosts) {
  Texts keys;
  for (const std::string& host : hosts) {
    keys.push_back("http://" + host + "/");
    keys.push_back("https://" + host + "/");
  }
  return keys;
}

TEST(BlockListParserTest, TheFixturesOfEachFormat) {
  struct Case {
    const char* file;
    Texts hosts;
    std::size_t skipped;
  } cases[] = {
      // CR LF lines; the machine's own names, addresses that lead somewhere, bad names skipped.
      {"hosts.txt",
       {"ads.example.com", "tracker.example.net", "pop.example.org", "banner.example.org",
        "v6.example.com", "under_score.example.com", "plain.example.info", "*.domain.example.com"},
       11},
      {"domains.txt", {"ads.example.com", "cdn.ads.example.net", "x"}, 2},
      // Only the plain domain rules of a filter list; a bare word there is no host name.
      {"filters.txt",
       {"*.ad-network.example", "*.tracker.example.org", "*.ads.example.com", "*.one-label"},
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Texts keys;
    BlockListParser parser(keys);
    parser.ReadFile(std::string(GOBBLEROO_TEST_DATA) + "/import/" + c.file);
    EXPECT_EQ(keys, KeysOf(c.hosts));
    EXPECT_EQ(parser.Skipped(), c.skipped);
    EXPECT_EQ(parser.Taken(), c.hosts.size());
  }
}

TEST(BlockListParserTest, EachFileFindsItsOwnFormat) {
  test::TempDir dir;
  test::WriteFile(dir / "filters", "! comment\n||a.example^\nplain.example\n");
  test::WriteFile(dir / "hosts", "plain.example\n||b.example^\n");
  Texts keys;
  BlockListParser parser(keys);
  parser.ReadFile(dir / "filters");
  parser.ReadFile(dir / "hosts");
  EXPECT_EQ(keys, KeysOf({"*.a.example", "plain.example", "*.b.example"}));
  EXPECT_EQ(parser.Skipped(), 1u);
}

TEST(BlockListParserTest, HostNames) {
  struct Case {
    const char* text;
    const char* host;  // null: not a host name
  } cases[] = {
      {"Ads.Example.COM", "ads.example.com"},
      {"example.com.", "example.com"},
      {"a-b_c.d9", "a-b_c.d9"},
      {"141.98.82.232", "141.98.82.232"},
      {"localhost", "localhost"},
      {"", nullptr},
      {".", nullptr},
      {"a..b", nullptr},
      {".a", nullptr},
      {"-a.com", nullptr},
      {"a-.com", nullptr},
      {"a.com..", nullptr},
      {"a b", nullptr},
      {"a/b", nullptr},
      {"a:80", nullptr},
      {"*.a", nullptr},
      {"b\xC3\xBC"
       "cher.example",
       nullptr},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(BlockListParser::HostName(c.text, host), c.host != nullptr) << c.text;
    if (c.host != nullptr) EXPECT_EQ(host, c.host);
  }
  const std::string label63(63, 'a');
  std::string host;
  EXPECT_TRUE(BlockListParser::HostName(label63 + ".com", host));
  EXPECT_FALSE(BlockListParser::HostName(label63 + "a.com", host)) << "64-character label";
  std::string long253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  EXPECT_TRUE(BlockListParser::HostName(long253, host));
  EXPECT_FALSE(BlockListParser::HostName(long253 + "b", host)) << "254 characters";
}

TEST(BlockListParserTest, LinesAcrossReadsOverlongLinesAndALastLineWithoutItsEnd) {
  test::TempDir dir;
  std::string content;
  std::vector<std::string> hosts;
  // Enough lines that many of them straddle the reader's buffer boundaries.
  for (int i = 0; i < 40000; ++i) {
    hosts.push_back("host" + std::to_string(i) + ".example");
    content += "0.0.0.0 " + hosts.back() + "\r\n";
    if (i == 20000) content += "0.0.0.0 " + std::string(200000, 'x') + ".example\r\n";
  }
  content += "last.example";
  hosts.push_back("last.example");
  test::WriteFile(dir / "big", content);
  Texts keys;
  BlockListParser parser(keys);
  std::uint64_t lastProgress = 0;
  parser.ReadFile(dir / "big", [&](std::uint64_t read) {
    EXPECT_GT(read, lastProgress);
    lastProgress = read;
  });
  EXPECT_EQ(keys, KeysOf(hosts));
  EXPECT_EQ(parser.Skipped(), 1u) << "the overlong line";
  EXPECT_EQ(lastProgress, content.size());
}

TEST(BlockListParserTest, AFileThatCannotBeReadIsAFailureAndKeepsWhatWasTaken) {
  test::TempDir dir;
  test::WriteFile(dir / "one", "a.example\n");
  ::mkdir((dir / "folder").c_str(), 0755);
  Texts keys;
  BlockListParser parser(keys);
  parser.ReadFile(dir / "one");
  for (const std::string& path : {dir / "missing", dir / "folder"}) {
    try {
      parser.ReadFile(path);
      ADD_FAILURE() << path << " was read";
    } catch (const Failure& failure) {
      EXPECT_NE(failure.Description().find(path), std::string::npos) << failure.Description();
    }
  }
  EXPECT_EQ(keys, KeysOf({"a.example"}));
}

}  // namespace
}  // namespace gobbleroo
