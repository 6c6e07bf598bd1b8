#pragma once

#include <string>
#include <vector>

namespace gobbleroo {

// What the words after the program's name ask for.
class CommandLine {
 public:
  enum class Action {
    kRun,            // no words (or "/startup" and more): start the resident program
    kAutoStart,      // the log-in start ("/startup" in any letter case, alone)
    kBrowser,        // --browser [URL], --browser-in chromium|firefox [URL]
    kChooseBrowser,  // --protected-browser chromium|firefox
    kDemo,           // --demo
    kHelp,           // --help or -h
    kVersion,        // --version
    kUsageError,     // anything else
  };
  struct Request {
    Action action = Action::kRun;
    // For kBrowser (empty for an empty window); for kChooseBrowser the browser's name.
    std::string address;
    std::string problem;  // for kUsageError
    // For kBrowser: the browser --browser-in names; empty for the one chosen.
    std::string browser;
  };

  static Request Parse(const std::vector<std::string>& words);
  static std::string Usage();
  // "gobbleroo 1.1.1" and a line about the product.
  static std::string VersionMessage();
};

}  // namespace gobbleroo
