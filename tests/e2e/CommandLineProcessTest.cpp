#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "E2eSupport.h"

namespace gobbleroo::test {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The real executable with its own data, settings and runtime folders.
class CommandLineProcessTest : public ::testing::Test {
 protected:
  CommandLineProcessTest() { ::chmod(runtime.Path().c_str(), 0700); }
  Outcome Run(const QStringList& arguments, int timeoutMs = 20000) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GOBBLEROO_HOME", QString::fromStdString(home / "data"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.Path()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("GOBBLEROO_SERVER", "http://127.0.0.1:1");
    env.insert("GOBBLEROO_BROWSER_FLAGS", AsFlagsVariable(TestBrowserFlags()));
    env.insert("TMPDIR", QString::fromStdString(temp.Path()));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GOBBLEROO_EXECUTABLE), arguments);
    if (!process.waitForFinished(timeoutMs)) {
      process.kill();
      process.waitForFinished(5000);
      return {-1, "", "did not end"};
    }
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
  }
  bool DataCreated() const { return QDir(QString::fromStdString(home / "data")).exists(); }

  TempDir home;
  TempDir config;
  TempDir runtime;
  TempDir temp;
};

TEST_F(CommandLineProcessTest, HelpVersionAndUnknownWordsEndAtOnce) {
  const struct {
    QStringList arguments;
    int status;
    const char* out;
    const char* err;
  } rows[] = {
      {{"--help"}, 0, "Usage: gobbleroo", ""},
      {{"-h"}, 0, "Usage: gobbleroo", ""},
      {{"--version"}, 0, "gobbleroo 1.1.1\n", ""},
      // Qt takes its own options first.
      {{"-platform", "offscreen", "--version"}, 0, "gobbleroo 1.1.1\n", ""},
      {{"--bogus"}, 2, "", "gobbleroo: unknown option --bogus\nUsage: gobbleroo"},
      {{"/startup", "now"}, 2, "", "gobbleroo: unknown option /startup\nUsage: gobbleroo"},
      {{"--browser", "a", "b"}, 2, "", "gobbleroo: --browser takes one address\nUsage:"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments.join(' ').toStdString());
    const Outcome outcome = Run(row.arguments);
    EXPECT_EQ(outcome.status, row.status) << outcome.err;
    EXPECT_EQ(outcome.out.rfind(row.out, 0), 0u) << outcome.out;
    EXPECT_NE(outcome.err.find(row.err), std::string::npos) << outcome.err;
    // The usage goes to the one stream that is asked for or that tells of the mistake.
    EXPECT_EQ(outcome.out.empty(), row.status != 0) << outcome.out;
    EXPECT_FALSE(DataCreated()) << "nothing is created";
  }
}

TEST_F(CommandLineProcessTest, TheLogInStartEndsAtOnceWhenSwitchedOff) {
  WriteFile(config / "Gobbleroo2004.ini", "[Settings]\nRunAtWindowsStartup=0\n");
  for (const char* word : {"/startup", "/STARTUP", "/StartUp"}) {
    const Outcome outcome = Run({word});
    EXPECT_EQ(outcome.status, 0) << word << outcome.err;
    EXPECT_FALSE(DataCreated()) << word;
  }
}

TEST_F(CommandLineProcessTest, TheDemoRunsHeadlessOnItsOwnFoldersAndPrintsTheCounters) {
  const Outcome outcome = Run({"--demo"}, 90000);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Two banner frames refused and the pop-up eaten, as the demo page is written.
  for (const char* line : {"Pop-Ups Eaten: 1\n", "Pop-Ups Allowed: 0\n", "Ads Blocked: 2\n"}) {
    EXPECT_NE(outcome.out.find(line), std::string::npos) << outcome.out << outcome.err;
  }
  // The user's lists and settings were never touched, and the demo's folders are gone.
  EXPECT_FALSE(DataCreated());
  EXPECT_TRUE(QDir(QString::fromStdString(config.Path()))
                  .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  EXPECT_TRUE(QDir(QString::fromStdString(temp.Path()))
                  .entryList({"gobbleroo-demo-*"}, QDir::AllEntries | QDir::Hidden)
                  .isEmpty());
}

}  // namespace
}  // namespace gobbleroo::test
