#include <gtest/gtest.h>

#include <sys/mount.h>
#include <QString>
#include <string>
#include <vector>

#include "browser/cdp/GuardExtension.h"
#include "core/Failure.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {
namespace {

// What keeps the refusal guard's files from being written is said as what it is: Qt's own words
// for a read-only file system are "is not writable".
TEST(GuardFileTroubleTest, WhatKeepsTheExtensionFromBeingWrittenIsSaid) {
  const std::vector<QByteArray> rulesets(GuardExtension::kRulesets, "[]");
  const auto said = [&](const std::string& folder, const char* tag) {
    try {
      GuardExtension::Write(QString::fromStdString(folder), rulesets, tag);
    } catch (const Failure& failure) {
      return failure.Description();
    }
    return std::string("written");
  };
  {
    SCOPED_TRACE("a file where the profile folder should be");
    TempDir dir;
    WriteFile(dir / "profile", "");
    const std::string problem = said(dir / "profile/refusal-guard", "t");
    EXPECT_NE(problem.find(dir / "profile is a file, not a folder"), std::string::npos) << problem;
  }
  TempDir dir;
  if (::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "needs root to mount a file system";
  }
  const std::string folder = dir / "refusal-guard";
  ASSERT_EQ(said(folder, "t"), "written");
  ::mount(nullptr, dir.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
  const std::string problem = said(folder, "u");
  EXPECT_EQ(problem.rfind("Read-only file system (", 0), 0u) << problem;
  ::umount2(dir.Path().c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace gobbleroo::test
