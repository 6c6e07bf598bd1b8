/*
 * Runs appends, rewrites, creation and reads against real files in a temporary folder, then checks
 * the bytes and permission bits left there. FailureNumberOf turns a thrown Failure into its
 * number, so a refused operation can be compared like a result. A file size limit plays the full
 * disk, and permission bits play the refused folder; under both, the old content has to survive.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/Failure.h"
#include "core/lists/ListFile.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

using test::ReadFile;
using test::WriteFile;

// Zero means that the body ended without a Failure. Other exception types pass through and fail
// the test.
int FailureNumberOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Failure& f) {
    return f.Number();
  }
  return 0;
}

TEST(ListFileTest, AppendWritesOneLineWithCrLfAndCreatesTheFile) {
  test::TempDir dir;
  ListFile file(dir / "blockedurls.lst");
  file.AppendLine("http://a.com/");
  file.AppendLine("http://b.com/");
  EXPECT_EQ(ReadFile(file.Path()), "http://a.com/\r\nhttp://b.com/\r\n");
}

TEST(ListFileTest, AppendStartsANewLineAfterAHandEditedLastLine) {
  test::TempDir dir;
  ListFile file(dir / "f.lst");
  // This last line has no line end. Unless the append adds one first, the two addresses would run
  // together into one field.
  WriteFile(file.Path(), "http://a.com/");
  file.AppendLine("http://b.com/");
  EXPECT_EQ(ReadFile(file.Path()), "http://a.com/\r\nhttp://b.com/\r\n");
}

// The lists are the user's browsing history: whatever the umask or the old file's mode, a list
// file the program writes is the user's alone.
TEST(ListFileTest, RewriteReplacesTheContentAndLeavesTheFileToItsUserAlone) {
  test::TempDir dir;
  ListFile file(dir / "f.lst");
  WriteFile(file.Path(), "old\r\n");
  ::chmod(file.Path().c_str(), 0664);
  file.Rewrite({"a", "b"});
  EXPECT_EQ(ReadFile(file.Path()), "a\r\nb\r\n");
  // A failed stat gives 0, so a missing file cannot pass for one with mode 0600.
  const auto mode = [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  EXPECT_EQ(mode(file.Path()), 0600u);
  ::chmod(file.Path().c_str(), 0400);
  // A read-only mode on the old file must not stop its rewrite, and an empty entry list leaves an
  // empty file, not a missing one.
  file.Rewrite({});
  EXPECT_EQ(ReadFile(file.Path()), "");
  EXPECT_EQ(mode(file.Path()), 0400u) << "the owner's own choice stays";

  // With a mask of 0 the system takes no bits away from new files, so 0600 has to come from the
  // list code itself. The mask belongs to the whole process and is put back afterwards.
  const mode_t oldMask = ::umask(0);
  ListFile(dir / "appended.lst").AppendLine("a");
  ListFile(dir / "created.lst").CreateIfMissing();
  ListFile(dir / "replaced.lst").Replace("a\r\n");
  ::umask(oldMask);
  for (const char* name : {"appended.lst", "created.lst", "replaced.lst"}) {
    EXPECT_EQ(mode(dir / name), 0600u) << name;
  }
  // A list an earlier version made 0644 is closed to others at its next load.
  ::chmod((dir / "created.lst").c_str(), 0644);
  ListFile(dir / "created.lst").CreateIfMissing();
  EXPECT_EQ(mode(dir / "created.lst"), 0600u);
}

TEST(ListFileTest, DiskFullDuringAnAppendLeavesTheOldFileWhole) {
  test::TempDir dir;
  ListFile file(dir / "f.lst");
  const std::string old = "http://a.com/\r\n";
  WriteFile(file.Path(), old);
  int number = 0;
  // The old line takes 15 bytes and the limit is 20, so at most 5 of the new line's 15 bytes fit.
  // Any that were written must be gone again after the failure.
  test::WithFileSizeLimit(static_cast<long>(old.size()) + 5, [&] {
    number = FailureNumberOf([&] { file.AppendLine("http://b.com/"); });
  });
  EXPECT_EQ(number, Failure::kDiskFull);
  EXPECT_EQ(ReadFile(file.Path()), old);
}

TEST(ListFileTest, DiskFullDuringARewriteLeavesTheOldFileWhole) {
  test::TempDir dir;
  ListFile file(dir / "f.lst");
  const std::string old = "http://a.com/\r\nhttp://b.com/\r\n";
  WriteFile(file.Path(), old);
  std::vector<std::string> many(1000, "http://long-enough-entry.example/");
  // The views point into the strings of many, which has to stay unchanged until the rewrite is
  // over.
  std::vector<std::string_view> views(many.begin(), many.end());
  int number = 0;
  // 1000 entries of 33 bytes plus line ends come to 35000 bytes, far past the limit of 4096.
  test::WithFileSizeLimit(4096, [&] { number = FailureNumberOf([&] { file.Rewrite(views); }); });
  EXPECT_EQ(number, Failure::kDiskFull);
  EXPECT_EQ(ReadFile(file.Path()), old);
  // No temporary file is left behind.
  EXPECT_EQ(std::system(("test $(ls '" + dir.Path() + "' | wc -l) -eq 1").c_str()), 0);
}

TEST(ListFileTest, AReadOnlyFolderRefusesCreationAndRewriteButNotReading) {
  test::TempDir dir;
  ListFile existing(dir / "old.lst");
  WriteFile(existing.Path(), "a\r\n");
  ::chmod(dir.Path().c_str(), 0555);
  ::chmod(existing.Path().c_str(), 0444);
  // Root is not held back by permission bits, so the body has to run without those rights for the
  // refusals to show.
  const std::string result = test::RunUnprivileged([&] {
    std::string out;
    out += std::to_string(FailureNumberOf([&] { ListFile(dir / "new.lst").CreateIfMissing(); }));
    out += " " + std::to_string(FailureNumberOf([&] { existing.Rewrite({"b"}); }));
    out += " " + std::to_string(FailureNumberOf([&] { existing.AppendLine("b"); }));
    std::string fields;
    existing.ReadFields([](std::size_t) {},
                        [&](std::string&& f) {
                          fields += f;
                          return true;
                        });
    return out + " " + fields;
  });
  // Creation, rewrite and append each fail with 70; the "a" at the end is the field read from the
  // read-only file.
  EXPECT_EQ(result, "70 70 70 a");
  EXPECT_EQ(ReadFile(existing.Path()), "a\r\n");
}

TEST(ListFileTest, ReadingAMissingFileFailsBeforeAnythingHappens) {
  test::TempDir dir;
  bool opened = false;
  const int number = FailureNumberOf([&] {
    // The first callback must not run for a missing file, so that work a caller does there is not
    // begun in vain.
    ListFile(dir / "missing.lst")
        .ReadFields([&](std::size_t) { opened = true; }, [](std::string&&) { return true; });
  });
  EXPECT_EQ(number, Failure::kFileNotFound);
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace gobbleroo
