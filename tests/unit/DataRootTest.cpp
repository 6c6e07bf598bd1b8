/*
 * Checks where the program keeps its data and its logs, how the folders are made, and how a data
 * root gets one lock holder at a time. The path rules take the environment values and folders as
 * arguments, so most rows are plain strings; the cases about marks and write access need real
 * temporary folders. The folder and lock tests each work in a fresh temporary folder and look at
 * the file system or the lock afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <memory>

#include "core/DataRoot.h"
#include "core/DataRootLock.h"
#include "core/Failure.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

// The order of choice runs from the first argument, to the program's own folder if it is marked
// and writable, to the given share folder, and last to .local/share under home. Each check below
// takes away one of these and expects the next.
TEST(DataRootTest, Resolve) {
  test::TempDir writable;
  test::WriteFile(writable / DataRoot::kPortableMark, "");
  EXPECT_EQ(DataRoot::Resolve("/data/g", writable.Path(), "/x", "/home/u"), "/data/g");
  EXPECT_EQ(DataRoot::Resolve(nullptr, writable.Path(), "/x", "/home/u"), writable.Path());
  // A copy installed in a folder of the user's own (~/.local/bin) is writable but not marked.
  test::TempDir localBin;
  EXPECT_EQ(DataRoot::Resolve(nullptr, localBin.Path(), "/x/share", "/home/u"),
            "/x/share/gobbleroo2004");
  // An empty first argument counts as not set, the same as null.
  EXPECT_EQ(DataRoot::Resolve("", "/nonexistent/bin", "/x/share", "/home/u"),
            "/x/share/gobbleroo2004");
  EXPECT_EQ(DataRoot::Resolve(nullptr, "/nonexistent/bin", nullptr, "/home/u"),
            "/home/u/.local/share/gobbleroo2004");
  // A share folder that isn't absolute is passed over as if it were null, so the data can't land
  // relative to the current folder.
  EXPECT_EQ(DataRoot::Resolve(nullptr, "/nonexistent/bin", "relative", "/home/u"),
            "/home/u/.local/share/gobbleroo2004");
  // A marked copy whose folder can be read but not written.
  test::TempDir installed;
  test::WriteFile(installed / DataRoot::kPortableMark, "");
  ::chmod(installed.Path().c_str(), 0555);
  // Root may write to a folder of mode 0555, so the call has to run without privileges; as root
  // the marked folder would be chosen.
  EXPECT_EQ(test::RunUnprivileged([&] {
              return DataRoot::Resolve(nullptr, installed.Path(), "/x/share", "/home/u");
            }),
            "/x/share/gobbleroo2004");
}

TEST(DataRootTest, AnInstalledProgramNeverKeepsItsDataBesideItself) {
  // Root may write to these folders; the data still goes to the user's data folder.
  for (const char* folder : {"/usr/bin", "/usr/local/bin", "/opt"}) {
    EXPECT_EQ(DataRoot::Resolve(nullptr, folder, "/x/share", "/root"), "/x/share/gobbleroo2004")
        << folder;
  }
  // Whole path parts are compared, from the start of the path. "/usrlocal/bin" merely shares its
  // first letters with /usr, and "/tmp/usr/bin" has the name further in, so neither counts.
  const struct {
    const char* folder;
    bool system;
  } rows[] = {{"/usr", true},           {"/usr/bin", true},
              {"/usr/local/bin", true}, {"/opt/gobbleroo/bin", true},
              {"/usrlocal/bin", false}, {"/optional", false},
              {"/tmp/usr/bin", false},  {"/home/u/gobbleroo", false}};
  for (const auto& row : rows) {
    EXPECT_EQ(DataRoot::InSystemFolder(row.folder), row.system) << row.folder;
  }
}

// What decides is whether the root equals the default that the same values give. "/x/share" plus
// "/gobbleroo2004" is the first row's root, so its logs go under /x/state; "/data/g" is not that
// default and keeps its own logs.
TEST(DataRootTest, AnInstalledCopyLogsInTheStateFolderAnyOtherInItsRoot) {
  const struct {
    std::string root;
    const char* xdgData;
    const char* xdgState;
    std::string logs;
  } rows[] = {
      {"/x/share/gobbleroo2004", "/x/share", "/x/state", "/x/state/gobbleroo2004"},
      {"/home/u/.local/share/gobbleroo2004", nullptr, nullptr,
       "/home/u/.local/state/gobbleroo2004"},
      {"/home/u/.local/share/gobbleroo2004", "", "relative", "/home/u/.local/state/gobbleroo2004"},
      {"/home/u/portable", nullptr, "/x/state", "/home/u/portable"},
      {"/data/g", "/x/share", "/x/state", "/data/g"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(DataRoot::LogFolder(row.root, row.xdgData, row.xdgState, "/home/u"), row.logs)
        << row.root;
  }
}

TEST(DataRootTest, CreatesTheListsFolderAndItsParents) {
  test::TempDir dir;
  const std::string root = dir / "a/b";
  // Neither a nor b exists yet, so each level must be made before lists can be.
  DataRoot::CreateListsFolder(root);
  struct stat st;
  ASSERT_EQ(::stat((root + "/lists").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_NO_THROW(DataRoot::CreateListsFolder(root)) << "an existing folder is fine";
}

// Whatever the umask: the lists are the user's browsing history.
TEST(DataRootTest, FoldersAndTheLockFileItMakesAreTheUsersAlone) {
  test::TempDir dir;
  // With a mask of 0 nothing is taken off the modes the code asks for, so those modes themselves
  // are checked. The mask belongs to the whole process and is put back before the first ASSERT,
  // which could leave the test early.
  const mode_t oldMask = ::umask(0);
  DataRoot::CreateListsFolder(dir / "a/b");
  DataRootLock lock(dir / "c");
  EXPECT_TRUE(lock.TryTake("program"));
  ::umask(oldMask);
  for (const std::string& path :
       {dir / "a", dir / "a/b", dir / "a/b/lists", dir / "c", DataRootLock::FilePath(dir / "c")}) {
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    // 077 picks out the bits of group and others: 0700 leaves 0, while 0755 would leave 055.
    EXPECT_EQ(st.st_mode & 077, 0u) << path;
  }
}

// One writer per data root: the lock is the root's own, and ends with its holder.
TEST(DataRootTest, OneHolderOfTheDataRootLockAtATime) {
  test::TempDir dir;
  // Held by pointer so that it can be destroyed halfway through the test, which is what releases
  // the lock.
  auto first = std::make_unique<DataRootLock>(dir.Path());
  DataRootLock second(dir.Path());
  EXPECT_TRUE(first->TryTake("import"));
  EXPECT_TRUE(first->TryTake("import")) << "taken again by its holder";
  EXPECT_FALSE(second.TryTake("program"));
  // The name is asked of the object that failed to take the lock, so it has to come from something
  // both share and not from a member of the holder.
  EXPECT_EQ(second.Holder(), "import");
  first.reset();
  EXPECT_TRUE(second.TryTake("program"));
  EXPECT_EQ(second.Holder(), "program");
}

TEST(DataRootTest, APlainFileNamedListsCountsAsPresent) {
  test::TempDir dir;
  test::WriteFile(dir / "lists", "not a folder");
  // Whatever already bears the name is left alone; reading the text back shows that the file was
  // not replaced.
  EXPECT_NO_THROW(DataRoot::CreateListsFolder(dir.Path()));
  EXPECT_EQ(test::ReadFile(dir / "lists"), "not a folder");
}

TEST(DataRootTest, AFolderThatCannotBeCreatedIsAFailure) {
  test::TempDir dir;
  test::WriteFile(dir / "file", "x");
  // A plain file can't have anything below it, so this fails for root as well, which a folder
  // without write permission would not.
  EXPECT_THROW(DataRoot::CreateListsFolder(dir / "file/sub"), Failure);
}

}  // namespace
}  // namespace gobbleroo
