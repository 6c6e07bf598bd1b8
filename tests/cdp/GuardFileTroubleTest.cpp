#include <gtest/gtest.h>

#include <sys/mount.h>
#include <QString>
#include <string>
#include <vector>

#include "browser/cdp/RefusalGuard.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {
namespace {

// What keeps the refusal guard's files from being written is said as what it is: Qt's own words
// for a read-only file system are "is not writable".
TEST(GuardFileTroubleTest, WhatKeepsTheExtensionFromBeingWrittenIsSaid) {
  const std::vector<QByteArray> rulesets(RefusalGuard::kRulesets, "[]");
  QString problem;
  {
    SCOPED_TRACE("a file where the profile folder should be");
    TempDir dir;
    WriteFile(dir / "profile", "");
    EXPECT_FALSE(RefusalGuard::WriteExtension(QString::fromStdString(dir / "profile/refusal-guard"),
                                              rulesets, "t", problem));
    EXPECT_TRUE(problem.contains(QString::fromStdString(dir / "profile is a file, not a folder")))
        << problem.toStdString();
  }
  TempDir dir;
  if (::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "needs root to mount a file system";
  }
  const QString folder = QString::fromStdString(dir / "refusal-guard");
  ASSERT_TRUE(RefusalGuard::WriteExtension(folder, rulesets, "t", problem))
      << problem.toStdString();
  ::mount(nullptr, dir.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
  EXPECT_FALSE(RefusalGuard::WriteExtension(folder, rulesets, "u", problem));
  EXPECT_TRUE(problem.endsWith(QStringLiteral(": read-only file system"))) << problem.toStdString();
  ::umount2(dir.Path().c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace gobbleroo::test
