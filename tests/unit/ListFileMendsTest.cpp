#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "core/Failure.h"
#include "core/lists/ListFile.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

using test::ReadFile;
using test::WriteFile;
using Texts = std::vector<std::string>;

Texts Fields(const ListFile& file) {
  Texts fields;
  file.ReadFields([](std::size_t) {},
                  [&](std::string&& field) {
                    fields.push_back(std::move(field));
                    return true;
                  });
  return fields;
}

// Entries with the reader's delimiters in them, written by an append and by a rewrite.
TEST(ListFileMendsTest, EntriesWithCommasQuotesAndEdgeSpacesReadBackWhole) {
  struct Case {
    const char* entry;
    const char* readBack;
  } cases[] = {
      {"http://a,b@host/", "http://a,b@host/"},
      {"http://q\"x/", "http://q\"x/"},
      {" lead", " lead"},
      {"trail ", "trail "},
      {"http://c,\"d\"/", "http://c,%22d%22/"},
      {"\"start", "%22start"},
      {"plain", "plain"},
      {"http://cr\r\nlf/", "http://cr%0D%0Alf/"},
      {"\"q\r", "%22q%0D"},
  };
  test::TempDir dir;
  Texts expected;
  std::vector<std::string_view> entries;
  for (const Case& c : cases) {
    entries.emplace_back(c.entry);
    expected.push_back(c.readBack);
  }
  ListFile appended(dir / "appended.lst");
  appended.AppendLines(entries);
  EXPECT_EQ(Fields(appended), expected);
  ListFile rewritten(dir / "rewritten.lst");
  WriteFile(rewritten.Path(), "old\r\n");
  rewritten.Rewrite(entries);
  EXPECT_EQ(Fields(rewritten), expected);
  EXPECT_EQ(ReadFile(rewritten.Path()).substr(0, 20), "\"http://a,b@host/\"\r\n");
}

// Appends in a child process that dies, as a kill ends it, once the file reaches limit bytes: the
// write() stops there and nothing of the append runs after it. (The file-size signal stands in for
// SIGKILL, which the kernel can deliver between two pages of one write.)
void AppendDyingAt(const ListFile& file, const std::vector<std::string_view>& entries,
                   std::size_t limit) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    struct rlimit size;
    ::getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &size);
    std::signal(SIGXFSZ, SIG_DFL);
    try {
      file.AppendLines(entries);
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the append was not cut";
  ASSERT_EQ(ReadFile(file.Path()).size(), limit);
}

// A kill in mid-append leaves part of a line at the end of the file, just as a person may leave
// a last line without its line end. The torn tail is no entry (and the next write cuts it off);
// the hand-written line is one, as it always was.
TEST(ListFileMendsTest, AnAppendKilledPartWayLeavesNoEntryButAHandWrittenLastLineStays) {
  struct Case {
    const char* name;
    const char* before;
    std::vector<std::string_view> killed;  // appended by a child that dies part way; or none
    std::size_t bytesWritten;              // of the killed append
    Texts read;
    const char* afterNextAppend;
  } cases[] = {
      {"one entry, killed",
       "http://a.com/\r\n",
       {"http://b.com/"},
       7,
       {"http://a.com/"},
       "http://a.com/\r\nhttp://c.com/\r\n"},
      {"a batch, killed in its second line",
       "http://a.com/\r\n",
       {"http://b.com/", "http://bb.com/"},
       19,
       {"http://a.com/"},
       "http://a.com/\r\nhttp://c.com/\r\n"},
      {"killed after the line end it gave a hand-written last line",
       "http://a.com/",
       {"http://b.com/"},
       1,
       {"http://a.com/"},
       "http://a.com/\r\nhttp://c.com/\r\n"},
      {"written by hand",
       "http://a.com/\r\nhttp://",
       {},
       0,
       {"http://a.com/", "http://"},
       "http://a.com/\r\nhttp://\r\nhttp://c.com/\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    ListFile file(dir / "f.lst");
    WriteFile(file.Path(), c.before);
    if (!c.killed.empty()) {
      AppendDyingAt(file, c.killed, std::string(c.before).size() + c.bytesWritten);
    }
    EXPECT_EQ(Fields(file), c.read);
    file.AppendLine("http://c.com/");
    EXPECT_EQ(ReadFile(file.Path()), c.afterNextAppend);
    Texts all = c.read;
    all.push_back("http://c.com/");
    EXPECT_EQ(Fields(file), all);
    // Nothing is left beside the list once the next write ran.
    EXPECT_EQ(std::system(("test $(ls -A '" + dir.Path() + "' | wc -l) -eq 1").c_str()), 0);
  }
}

// A half-written line with an open quote, then whole appends: each append reads back whole.
TEST(ListFileMendsTest, AnOpenQuoteBeforeAppendedEntriesSwallowsNone) {
  test::TempDir dir;
  ListFile file(dir / "list.lst");
  WriteFile(file.Path(), "http://a/\r\n\"http://half, and more");
  file.AppendLines({"http://b/", "http://c/"});
  file.AppendLine("http://d/");
  EXPECT_EQ(Fields(file),
            (Texts{"http://a/", "http://half, and more", "http://b/", "http://c/", "http://d/"}));
}

TEST(ListFileMendsTest, ARewriteThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
  test::TempDir dir;
  ::mkdir((dir / "elsewhere").c_str(), 0755);
  ::mkdir((dir / "lists").c_str(), 0755);
  WriteFile(dir / "elsewhere/mine.lst", "a\r\nb\r\n");
  ASSERT_EQ(::symlink((dir / "elsewhere/mine.lst").c_str(), (dir / "lists/f.lst").c_str()), 0);
  ListFile file(dir / "lists/f.lst");
  file.Rewrite({"b"});
  struct stat st;
  ASSERT_EQ(::lstat(file.Path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link became a file";
  EXPECT_EQ(ReadFile(dir / "elsewhere/mine.lst"), "b\r\n");
  file.AppendLine("c");
  EXPECT_EQ(ReadFile(dir / "elsewhere/mine.lst"), "b\r\nc\r\n");
}

TEST(ListFileMendsTest, ARewriteRemovesWhatKilledRewritesLeftAndNothingElse) {
  test::TempDir dir;
  ListFile file(dir / "f.lst");
  WriteFile(file.Path(), "a\r\n");
  const std::string leftover = file.Path() + ".rewrite-Ab3xYz";
  WriteFile(leftover, "a\r\n");
  const Texts others = {file.Path() + ".rewrite-Ab3xY", file.Path() + ".rewrite-Ab3xYz7",
                        file.Path() + ".backup", dir / "g.lst.rewrite-Ab3xYz",
                        file.Path() + ".rewrite-Ab-xYz"};
  for (const std::string& other : others) WriteFile(other, "keep");
  ::mkdir((file.Path() + ".rewrite-Folder").c_str(), 0755);
  ASSERT_EQ(::symlink(leftover.c_str(), (file.Path() + ".rewrite-Link12").c_str()), 0);

  file.Rewrite({"b"});
  EXPECT_FALSE(test::FileExists(leftover));
  for (const std::string& other : others) EXPECT_EQ(ReadFile(other), "keep") << other;
  struct stat st;
  EXPECT_EQ(::stat((file.Path() + ".rewrite-Folder").c_str(), &st), 0);
  EXPECT_EQ(::lstat((file.Path() + ".rewrite-Link12").c_str(), &st), 0);
  EXPECT_EQ(ReadFile(file.Path()), "b\r\n");
}

// Editors may save a list with a UTF-8 byte-order mark before its first entry: it is no part of
// the entry. The program never writes one: a rewrite drops it, an append keeps what is there.
TEST(ListFileMendsTest, AByteOrderMarkIsNoPartOfTheFirstEntryAndIsNeverWritten) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string content;
    Texts fields;
  } cases[] = {
      {mark + "http://a.com/\r\nhttp://b.com/\r\n", {"http://a.com/", "http://b.com/"}},
      {mark + "\"http://a.com/\",http://b.com/", {"http://a.com/", "http://b.com/"}},
      {mark + "  http://a.com/\n", {"http://a.com/"}},
      {mark + "\r\nhttp://a.com/\r\n", {"http://a.com/"}},
      {mark, {}},
      {"\xEF\xBB", {"\xEF\xBB"}},
      // Only at the start of the file is it a mark.
      {"http://a.com/\r\n" + mark + "x\r\n", {"http://a.com/", mark + "x"}},
  };
  test::TempDir dir;
  ListFile file(dir / "f.lst");
  for (const Case& c : cases) {
    WriteFile(file.Path(), c.content);
    EXPECT_EQ(Fields(file), c.fields) << c.content;
  }

  WriteFile(file.Path(), mark + "http://a.com/\r\nhttp://b.com/\r\n");
  file.Rewrite({"http://b.com/"}, [](std::string_view entry) { return entry == "http://a.com/"; });
  EXPECT_EQ(ReadFile(file.Path()), "http://b.com/\r\n");
  WriteFile(file.Path(), mark);
  file.AppendLine("http://c.com/");
  EXPECT_EQ(Fields(file), Texts{"http://c.com/"});

  // A folder that takes no temporary file: the first entry's line is blanked in place.
  const std::string folder = dir / "lists";
  ::mkdir(folder.c_str(), 0755);
  ListFile locked(folder + "/f.lst");
  WriteFile(locked.Path(), mark + "http://a.com/\r\nhttp://b.com/\r\n");
  ::chmod(locked.Path().c_str(), 0666);
  ::chmod(folder.c_str(), 0555);
  const std::string result = test::RunUnprivileged([&] {
    try {
      locked.Rewrite({"http://b.com/"},
                     [](std::string_view entry) { return entry == "http://a.com/"; });
      return std::string("removed");
    } catch (const Failure& failure) {
      return "failed " + std::to_string(failure.Number());
    }
  });
  EXPECT_EQ(result, "removed");
  EXPECT_EQ(Fields(locked), Texts{"http://b.com/"});
}

// The folder takes no new file but the list file is writable: a removal still works, in place.
TEST(ListFileMendsTest, AReadOnlyFolderWithAWritableFileStillLetsEntriesGo) {
  test::TempDir dir;
  const std::string folder = dir / "lists";
  ::mkdir(folder.c_str(), 0755);
  ListFile file(folder + "/f.lst");
  const std::string old =
      "http://a.com/\r\n  http://b.com/ \r\nhttp://c.com/\r\nx,http://d.com/\r\n";
  WriteFile(file.Path(), old);
  ::chmod(file.Path().c_str(), 0666);
  ::chmod(folder.c_str(), 0555);
  const std::string result = test::RunUnprivileged([&] {
    std::string out;
    const auto remove = [&](const std::vector<std::string_view>& keep, std::string_view gone) {
      try {
        file.Rewrite(keep, [gone](std::string_view entry) { return entry == gone; });
        out += "removed " + std::string(gone) + "; ";
      } catch (const Failure& failure) {
        out += "failed " + std::to_string(failure.Number()) + "; ";
      }
    };
    remove({"http://a.com/", "http://c.com/", "x", "http://d.com/"}, "http://b.com/");
    remove({"http://b.com/", "http://c.com/", "x", "http://d.com/"}, "http://a.com/");
    // Sharing its line with another entry, it cannot go alone.
    remove({"http://c.com/", "x"}, "http://d.com/");
    return out;
  });
  EXPECT_EQ(result, "removed http://b.com/; removed http://a.com/; failed 70; ");
  EXPECT_EQ(ReadFile(file.Path()),
            "             \r\n                \r\nhttp://c.com/\r\nx,http://d.com/\r\n");
  EXPECT_EQ(Fields(file), (Texts{"http://c.com/", "x", "http://d.com/"}));
}

}  // namespace
}  // namespace gobbleroo
