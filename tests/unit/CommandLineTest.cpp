#include <gtest/gtest.h>

#include "core/CommandLine.h"

namespace gobbleroo {
namespace {

using Action = CommandLine::Action;

TEST(CommandLineTest, WordsAndWhatTheyAskFor) {
  const struct {
    std::vector<std::string> words;
    Action action;
    std::string address;
  } rows[] = {
      {{}, Action::kRun, ""},
      {{"/startup"}, Action::kAutoStart, ""},
      {{"/STARTUP"}, Action::kAutoStart, ""},
      {{"/StartUp"}, Action::kAutoStart, ""},
      // Only the whole command line is the log-in start; more after it starts the program.
      {{"/startup", "x"}, Action::kRun, ""},
      {{"/startup "}, Action::kRun, ""},
      {{"/StartUp", "--bogus"}, Action::kRun, ""},
      {{"/startupx"}, Action::kUsageError, ""},
      {{"startup"}, Action::kUsageError, ""},
      {{"--browser"}, Action::kBrowser, ""},
      {{"--browser", "http://a.example/x y"}, Action::kBrowser, "http://a.example/x y"},
      {{"--browser", "a", "b"}, Action::kUsageError, ""},
      {{"--protected-browser", "firefox"}, Action::kChooseBrowser, "firefox"},
      {{"--protected-browser", "chromium"}, Action::kChooseBrowser, "chromium"},
      {{"--protected-browser"}, Action::kUsageError, ""},
      {{"--protected-browser", "Firefox"}, Action::kUsageError, ""},
      {{"--protected-browser", "firefox", "x"}, Action::kUsageError, ""},
      {{"--demo"}, Action::kDemo, ""},
      {{"--demo", "x"}, Action::kUsageError, ""},
      {{"--help"}, Action::kHelp, ""},
      {{"-h"}, Action::kHelp, ""},
      {{"--version"}, Action::kVersion, ""},
      {{"--help", "--version"}, Action::kUsageError, ""},
      {{"--HELP"}, Action::kUsageError, ""},
      {{"--verbose"}, Action::kUsageError, ""},
      {{"http://a.example/"}, Action::kUsageError, ""},
      {{""}, Action::kUsageError, ""},
  };
  for (const auto& row : rows) {
    const CommandLine::Request request = CommandLine::Parse(row.words);
    std::string shown;
    for (const std::string& word : row.words) shown += "[" + word + "]";
    EXPECT_EQ(request.action, row.action) << shown;
    EXPECT_EQ(request.address, row.address) << shown;
    EXPECT_EQ(request.problem.empty(), row.action != Action::kUsageError) << shown;
  }
}

// A desktop entry of one browser opens its addresses there, whichever browser the settings chose.
TEST(CommandLineTest, BrowserInNamesTheBrowser) {
  const struct {
    std::vector<std::string> words;
    Action action;
    std::string browser;
    std::string address;
  } rows[] = {
      {{"--browser-in", "firefox"}, Action::kBrowser, "firefox", ""},
      {{"--browser-in", "chromium", "http://a.example/x y"},
       Action::kBrowser,
       "chromium",
       "http://a.example/x y"},
      {{"--browser-in", "firefox", "/tmp/a.html"}, Action::kBrowser, "firefox", "/tmp/a.html"},
      {{"--browser-in"}, Action::kUsageError, "", ""},
      {{"--browser-in", "Firefox"}, Action::kUsageError, "", ""},
      {{"--browser-in", "http://a.example/"}, Action::kUsageError, "", ""},
      {{"--browser-in", "firefox", "a", "b"}, Action::kUsageError, "", ""},
      {{"--browser", "http://a.example/"}, Action::kBrowser, "", "http://a.example/"},
  };
  for (const auto& row : rows) {
    const CommandLine::Request request = CommandLine::Parse(row.words);
    std::string shown;
    for (const std::string& word : row.words) shown += "[" + word + "]";
    EXPECT_EQ(request.action, row.action) << shown;
    EXPECT_EQ(request.browser, row.browser) << shown;
    EXPECT_EQ(request.address, row.address) << shown;
  }
}

TEST(CommandLineTest, TheProblemNamesTheWord) {
  EXPECT_EQ(CommandLine::Parse({"--verbose"}).problem, "unknown option --verbose");
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test; text after the first line may change freely.
  EXPECT_EQ(CommandLine::VersionMessage().rfind("gobbleroo 1.1.1\n", 0), 0u);
}

}  // namespace
}  // namespace gobbleroo
