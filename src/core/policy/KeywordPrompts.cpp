#include "KeywordPrompts.h"

#include "../ErrorLocation.h"
#include "../ReportError.h"

namespace gobbleroo {

namespace {

const char kQuestionableOpening[] =
    "Hello!  I have detected that you are trying to access a URL which might be displaying adult "
    "oriented materials:  ";
const char kLearnOpening[] =
    "Hello!  I have detected that you are trying to access a URL which might be displaying "
    "advertisements:  ";
const char kQuestion[] =
    "  How do you want me to treat this URL?  I can allow you to access it from now on without "
    "this notice (Click Allow URL), I can allow you to view it this one time (Click Notify URL) "
    "and warn you each time you go to access it, or I can block it completely (Click Block URL).  "
    "How do you want me to proceed?";

}  // namespace

std::string KeywordPrompts::Message(const char* opening, const std::string& key) {
  return opening + key + "\r\n\r\n" + kQuestion;
}

std::string KeywordPrompts::LearnMessage(const std::string& key) {
  return Message(kLearnOpening, key);
}

bool KeywordPrompts::AskQuestionableURL(const std::string& key) {
  return Ask(key, state_.options.DisableQuestionable, state_.keywords.Naughty(),
             kQuestionableOpening, loc::kAskQuestionableURL);
}

bool KeywordPrompts::AskLearnURL(const std::string& key) {
  return Ask(key, state_.options.DisableLearn, state_.keywords.Learn(), kLearnOpening,
             loc::kAskLearnURL);
}

bool KeywordPrompts::Ask(const std::string& key, std::int16_t disabled, const KeywordTable& table,
                         const char* opening, int location) {
  // After a hit the answer is "refuse" until the user's choice is filed, also on a failure.
  bool refuse = false;
  Trap(reporter_, location, [&] {
    // Nobody to ask: skipped, as if the prompt were switched off.
    if (disabled != 0 || !dialog_.CanAsk() || !table.FoundIn(key)) return;
    refuse = true;
    const int answer = dialog_.Ask(MessageDialog::Display::kLearn, Message(opening, key), key);
    UrlListStore& lists = state_.lists;
    if (answer == 1) {
      lists.AddURL(key, "ALLOWED");
      refuse = false;
    } else if (answer == 3) {
      lists.AddURL(key, "NOTIFY");
      lists.AddURL(key, "OVERRIDE");
      refuse = false;
    } else {
      lists.AddURL(key, "BLOCKED");
    }
  });
  return refuse;
}

}  // namespace gobbleroo
