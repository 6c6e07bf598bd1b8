/*
 * Feeds block lists in several formats to the parser and checks the keys it appends to the
 * caller's vector, along with its counts of hosts taken and lines skipped. Most tests write their
 * input to a temporary folder; the format test reads fixture files. One parser can read several
 * files in turn, adding to the same keys and counts, and a failure is an exception that leaves the
 * keys of earlier whole lines in place.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/Failure.h"
#include "core/lists/BlockListParser.h"
#include "support/TestSupport.h"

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
    // Taken counts hosts, not keys: the 8 hosts of hosts.txt give 16 keys.
    EXPECT_EQ(parser.Taken(), c.hosts.size());
  }
}

TEST(BlockListParserTest, EachFileFindsItsOwnFormat) {
  test::TempDir dir;
  // The filter rule makes this file a filter list, so its bare name is the one line skipped; the
  // comment line does not count.
  test::WriteFile(dir / "filters", "! comment\n||a.example^\nplain.example\n");
  // Here the bare name comes before any filter rule and is taken, which shows that the format
  // found in the previous file does not carry over.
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
  // The last name is written as two literals because a hex escape takes in every hex digit after
  // it, and the "c" of "cher" is one.
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(BlockListParser::HostName(c.text, host), c.host != nullptr) << c.text;
    if (c.host != nullptr) {
      EXPECT_EQ(host, c.host);
    }
  }
  // 63 characters is the longest label accepted; one more "a" makes 64 and the name is refused.
  const std::string label63(63, 'a');
  std::string host;
  EXPECT_TRUE(BlockListParser::HostName(label63 + ".com", host));
  EXPECT_FALSE(BlockListParser::HostName(label63 + "a.com", host)) << "64-character label";
  // Three labels of 63 with their dots make 192 characters, and 61 more make 253. The extra "b"
  // only lengthens the last label to 62, so it is the total length that gets the name refused.
  std::string long253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  EXPECT_TRUE(BlockListParser::HostName(long253, host));
  EXPECT_FALSE(BlockListParser::HostName(long253 + "b", host)) << "254 characters";
}

TEST(BlockListParserTest, LinesAcrossReadsAndALastLineWithoutItsEnd) {
  test::TempDir dir;
  std::string content;
  std::vector<std::string> hosts;
  // Enough lines that many of them straddle the reader's buffer boundaries.
  for (int i = 0; i < 40000; ++i) {
    hosts.push_back("host" + std::to_string(i) + ".example");
    content += "0.0.0.0 " + hosts.back() + "\r\n";
    // At 60016 bytes this line stays below the 64 KiB line limit, so it is skipped for its
    // overlong name and reading goes on.
    if (i == 20000) content += "0.0.0.0 " + std::string(60000, 'x') + ".example\r\n";
  }
  // A regular file may end without a line end, and its last name still counts.
  content += "last.example";
  hosts.push_back("last.example");
  test::WriteFile(dir / "big", content);
  Texts keys;
  BlockListParser parser(keys);
  std::uint64_t lastProgress = 0;
  parser.ReadFile(dir / "big", [&](std::uint64_t read) {
    // Progress is a running total that must grow with each call, starting above 0, and end at the
    // file's size.
    EXPECT_GT(read, lastProgress);
    lastProgress = read;
  });
  EXPECT_EQ(keys, KeysOf(hosts));
  EXPECT_EQ(parser.Skipped(), 1u) << "the long name";
  EXPECT_EQ(lastProgress, content.size());
}

// Input that is not a whole list stops with a failure; the whole lines before it stay taken, a
// line cut in two does not.
TEST(BlockListParserTest, CutOrEndlessInputIsAFailureAndNoHalfLineIsTaken) {
  test::TempDir dir;
  const auto expectFailure = [](BlockListParser& parser, const std::string& path, const char* says,
                                const BlockListParser::Progress& progress = {}) {
    try {
      parser.ReadFile(path, progress);
      // Reached only when ReadFile returns normally; a Failure jumps past it to the check of its
      // text.
      ADD_FAILURE() << path << " was read whole";
    } catch (const Failure& failure) {
      EXPECT_NE(failure.Description().find(says), std::string::npos) << failure.Description();
    }
  };
  {
    SCOPED_TRACE("a line over 64 KiB");
    // 70000 characters exceed the 65536 allowed for a line. Reading stops there, so b.example on
    // the third line is not taken.
    test::WriteFile(dir / "long", "a.example\n" + std::string(70000, 'x') + "\nb.example\n");
    Texts keys;
    BlockListParser parser(keys);
    expectFailure(parser, dir / "long", "line 2 of");
    EXPECT_EQ(keys, KeysOf({"a.example"}));
  }
  {
    SCOPED_TRACE("a device that never ends");
    Texts keys;
    BlockListParser parser(keys);
    // The device sends zero bytes without a line end, so the line limit is what ends the read.
    expectFailure(parser, "/dev/zero", "longer than 64 KiB");
    EXPECT_TRUE(keys.empty());
  }
  {
    SCOPED_TRACE("a file cut while it is read");
    std::string content;
    for (int i = 0; i < 100000; ++i) content += "h" + std::to_string(i) + ".example\n";
    test::WriteFile(dir / "cut", content);
    // Cut inside a line after the first read.
    const std::size_t cutAt = content.find('\n', 300000) - 3;
    Texts keys;
    BlockListParser parser(keys);
    // The progress callback runs while ReadFile is at work, so the file shrinks between two reads.
    // Later calls cut it to the same length again, which changes nothing.
    expectFailure(parser, dir / "cut", "was cut short", [&](std::uint64_t) {
      if (::truncate((dir / "cut").c_str(), static_cast<off_t>(cutAt)) != 0) ADD_FAILURE();
    });
    ASSERT_FALSE(keys.empty());
    // The cut leaves a line ending in ".exam", which would pass as a host name. The search
    // backwards from the cut finds the line end before that piece, so lastHost is the last name
    // that was complete.
    const std::string lastWhole = content.substr(0, content.rfind('\n', cutAt));
    const std::string lastHost = lastWhole.substr(lastWhole.rfind('\n') + 1);
    EXPECT_EQ(keys.back(), "https://" + lastHost + "/") << "the cut line is not a name";
  }
  {
    SCOPED_TRACE("a pipe whose writer stopped inside a line");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Opening a pipe for writing waits until someone opens it for reading, so the writer needs a
    // thread of its own beside the parser.
    std::thread writer([&] {
      std::FILE* out = std::fopen((dir / "fifo").c_str(), "w");
      std::fputs("a.example\nb.exa", out);
      std::fclose(out);
    });
    Texts keys;
    BlockListParser parser(keys);
    // Unlike the regular file without a final line end, a pipe that stops inside a line is a
    // failure, and "b.exa" is not taken.
    expectFailure(parser, dir / "fifo", "ended inside line 2");
    writer.join();
    EXPECT_EQ(keys, KeysOf({"a.example"}));
  }
}

TEST(BlockListParserTest, AFileThatCannotBeReadIsAFailureAndKeepsWhatWasTaken) {
  test::TempDir dir;
  test::WriteFile(dir / "one", "a.example\n");
  ::mkdir((dir / "folder").c_str(), 0755);
  Texts keys;
  BlockListParser parser(keys);
  parser.ReadFile(dir / "one");
  // The same parser goes on after each failure, and the message must name the path that could not
  // be read.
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
