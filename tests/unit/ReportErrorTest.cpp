/*
 * Runs closures that throw under Trap and checks what a RecordingReporter then holds: the failure
 * number, the location given to Trap, the description, and the order in which the reporter was
 * filled. Further tests nest one Trap in another, throw things that are not a Failure, and let the
 * reporter itself throw. The last test leaves Trap aside and checks how Failure::FromErrno turns
 * system error codes into numbers and texts.
 */
#include <gtest/gtest.h>

#include <new>

#include "core/Failure.h"
#include "core/ReportError.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

using test::RecordingReporter;

TEST(ReportErrorTest, FillsNumberLocationDescriptionInOrderThenShows) {
  RecordingReporter reporter;
  bool rest = false;
  Trap(reporter, 176, [&] {
    throw Failure(Failure::kTypeMismatch);
    rest = true;
  });
  EXPECT_FALSE(rest);
  ASSERT_EQ(reporter.reports.size(), 1u);
  // The literal pins the value of kTypeMismatch; a comparison with the constant would still pass
  // after a renumbering.
  EXPECT_EQ(reporter.reports[0].number, 13);
  EXPECT_EQ(reporter.reports[0].location, 176);
  EXPECT_EQ(reporter.reports[0].description, "Type mismatch");
  EXPECT_EQ(reporter.calls,
            (std::vector<std::string>{"number", "location", "description", "show"}));
}

TEST(ReportErrorTest, InnermostProcedureReportsAndTheCallerGoesOn) {
  RecordingReporter reporter;
  std::vector<std::string> steps;
  Trap(reporter, 205, [&] {
    steps.push_back("outer start");
    // The inner Trap reports at 183 and swallows the failure, so the outer closure runs on and 205
    // is not reported.
    Trap(reporter, 183, [&] { throw Failure(Failure::kDeviceIoError); });
    steps.push_back("outer goes on");
  });
  EXPECT_EQ(steps, (std::vector<std::string>{"outer start", "outer goes on"}));
  EXPECT_EQ(reporter.Locations(), std::vector<int>{183});
}

TEST(ReportErrorTest, AnythingThrownBecomesAFailure) {
  RecordingReporter reporter;
  Trap(reporter, 1, [] { throw std::bad_alloc(); });
  Trap(reporter, 2, [] { throw std::runtime_error("boom"); });
  // An int carries no text, so only its number is checked below; the runtime_error above keeps its
  // what() as the description.
  Trap(reporter, 3, [] { throw 42; });
  ASSERT_EQ(reporter.reports.size(), 3u);
  EXPECT_EQ(reporter.reports[0].number, Failure::kOutOfMemory);
  EXPECT_EQ(reporter.reports[1].number, Failure::kInternalError);
  EXPECT_EQ(reporter.reports[1].description, "boom");
  EXPECT_EQ(reporter.reports[2].number, Failure::kInternalError);
}

TEST(ReportErrorTest, AFailingReporterDoesNotEscape) {
  class BrokenReporter : public RecordingReporter {
    // This throws while Trap is already handling the Failure, so Trap has to contain a second
    // exception as well.
    void Show() override { throw std::runtime_error("no window"); }
  } reporter;
  EXPECT_NO_THROW(Trap(reporter, 1, [] { throw Failure(Failure::kOverflow); }));
}

TEST(FailureTest, SystemErrorsMapToTheTable) {
  struct Case {
    int err;
    // Different errors may share a number: ENOSPC and EFBIG both give 61.
    int number;
  } cases[] = {{ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {ENOSPC, 61},
               {EFBIG, 61},  {EIO, 57},     {EISDIR, 75}};
  for (const Case& c : cases) {
    const Failure f = Failure::FromErrno(c.err, "x");
    EXPECT_EQ(f.Number(), c.number) << c.err;
    EXPECT_EQ(f.Description(), Failure::DescriptionOf(c.number) + " (x)");
  }
  // A read-only file system is said as what it is: no permission would help.
  const Failure readOnly = Failure::FromErrno(EROFS, "x");
  EXPECT_EQ(readOnly.Number(), Failure::kPathFileAccessError);
  EXPECT_EQ(readOnly.Description(), "Read-only file system (x)");
}

}  // namespace
}  // namespace gobbleroo
