/*
 * Turns the words of the command line into one Request: an action, with an address, a browser's
 * name or a problem text where it needs one. The log-in start is tried first, on the folded text
 * of the whole line; after that the first word is matched exactly as typed and the number of words
 * checked. What matches nothing becomes a usage error. Nothing is printed or started here: the
 * caller gets values and texts.
 */
#include "CommandLine.h"

#include "Version.h"
#include "lists/CaseFold.h"

namespace gobbleroo {

namespace {

// The command line as one text in lower case, words joined by a space.
std::string FoldedWhole(const std::vector<std::string>& words) {
  std::string whole;
  for (const std::string& word : words) {
    // No space goes before the first text, but an empty word at the end still leaves one:
    // "/startup" and "" give "/startup ", which Parse tells apart from "/startup".
    if (!whole.empty()) whole += ' ';
    whole += word;
  }
  for (char& c : whole) c = CaseFold::Fold(c);
  return whole;
}

}  // namespace

// words must not hold the program's own name, since the first one is compared with the options. No
// words give a default Request.
CommandLine::Request CommandLine::Parse(const std::vector<std::string>& words) {
  if (words.empty()) return {};
  // The log-in start is the whole command line, whatever its case. Anything more after it
  // ("/startup now", "/startup ") is not the log-in start: the program starts as it would
  // without words, and the switch in the options is not asked.
  const std::string whole = FoldedWhole(words);
  if (whole == "/startup") return {Action::kAutoStart, {}, {}, {}};
  // The space belongs to the prefix: "/startupnow" does not match and ends below as an unknown
  // option.
  if (whole.rfind("/startup ", 0) == 0) return {};
  const std::string& first = words.front();
  if (first == "--browser") {
    if (words.size() > 2) return {Action::kUsageError, {}, "--browser takes one address", {}};
    return {Action::kBrowser, words.size() == 2 ? words[1] : std::string(), {}, {}};
  }
  if (first == "--browser-in") {
    // The count is tested first, so words[1] is read only when it exists. Names are compared
    // unfolded: "Firefox" is a usage error.
    if (words.size() < 2 || words.size() > 3 || (words[1] != "chromium" && words[1] != "firefox")) {
      return {
          Action::kUsageError, {}, "--browser-in takes chromium or firefox, and one address", {}};
    }
    // The browser's name goes in the last field, which plain --browser leaves empty; the address
    // stays empty when none was given.
    return {Action::kBrowser, words.size() == 3 ? words[2] : std::string(), {}, words[1]};
  }
  if (first == "--protected-browser") {
    if (words.size() != 2 || (words[1] != "chromium" && words[1] != "firefox")) {
      return {Action::kUsageError, {}, "--protected-browser takes chromium or firefox", {}};
    }
    return {Action::kChooseBrowser, words[1], {}, {}};
  }
  if (words.size() == 1 && first == "--demo") return {Action::kDemo, {}, {}, {}};
  if (words.size() == 1 && (first == "--help" || first == "-h")) return {Action::kHelp, {}, {}, {}};
  if (words.size() == 1 && first == "--version") return {Action::kVersion, {}, {}, {}};
  // Options with a wrong number of words, such as "--demo x", also come here. An empty first word
  // counts as an unexpected word.
  const std::string problem = first.rfind('-', 0) == 0 || first.rfind('/', 0) == 0
                                  ? "unknown option " + first
                                  : "unexpected word " + first;
  return {Action::kUsageError, {}, problem, {}};
}

std::string CommandLine::Usage() {
  return "Usage: gobbleroo                 start Gobbleroo (it lives in the tray)\n"
         "       gobbleroo --browser [URL] open URL, or an empty window, in the protected "
         "browser\n"
         "       gobbleroo --browser-in chromium|firefox [URL]\n"
         "                                 the same in that one, whichever is chosen (each "
         "browser's\n"
         "                                 desktop entry runs this)\n"
         "       gobbleroo --protected-browser chromium|firefox\n"
         "                                 the browser to protect from the next start on "
         "(saved;\n"
         "                                 Chromium unless chosen)\n"
         "       gobbleroo --demo          show what it does on a demo site of its own (the "
         "user's\n"
         "                                 lists and settings are not touched); without a "
         "display it\n"
         "                                 prints the counters\n"
         "       gobbleroo --import-blocked FILE...\n"
         "                                 add hosts files and filter lists to the blocked "
         "list\n"
         "       gobbleroo /startup        the start at log-in; ends at once when \"Run At "
         "Windows\n"
         "                                 Start-Up\" is cleared in the options\n"
         "       gobbleroo --help          show this help\n"
         "       gobbleroo --version       show the version\n"
         "\n"
         "Environment: GOBBLEROO_HOME (data folder), GOBBLEROO_SERVER (vendor's server),\n"
         "GOBBLEROO_CHROMIUM, GOBBLEROO_FIREFOX, GOBBLEROO_BROWSER_FLAGS, GOBBLEROO_CDP_URL (the\n"
         "protected browser).\n";
}

std::string CommandLine::VersionMessage() {
  return "gobbleroo " + VersionText() + "\nGobbleroo 2004: Zestral, by Quorvane Software\n";
}

}  // namespace gobbleroo
