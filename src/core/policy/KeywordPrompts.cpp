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

template <typename Found>
bool KeywordPrompts::Ask(const std::string& key, std::int16_t disabled, Found found,
                         const char* opening, int location) {
  // After a hit the answer is "refuse" until the user's choice is filed, also on a failure.
  bool refuse = false;
  Trap(reporter_, location, [&] {
    // Nobody to ask: skipped, as if the prompt were switched off.
    if (disabled != 0 || !dialog_.CanAsk() || !found()) return;
    refuse = true;
    const int answer = dialog_.Ask(MessageDialog::Display::kLearn, Message(opening, key), key);
    UrlListStore& lists = state_.lists;
    if (answer == 1) {
      lists.AddURL(key, ListCategory::kAllowed);
      refuse = false;
    } else if (answer == 3) {
      lists.AddURL(key, ListCategory::kNotify);
      lists.AddURL(key, ListCategory::kOverride);
      refuse = false;
    } else {
      lists.AddURL(key, ListCategory::kBlocked);
    }
  });
  return refuse;
}

bool KeywordPrompts::AskQuestionableURL(const std::string& key) {
  const KeywordTable& naughty = state_.keywords.Naughty();
  return Ask(
      key, state_.options.DisableQuestionable, [&] { return naughty.FoundIn(key); },
      kQuestionableOpening, loc::kAskQuestionableURL);
}

bool KeywordPrompts::AskLearnURL(const std::string& key) {
  const KeywordTable& learn = state_.keywords.Learn();
  return Ask(
      key, state_.options.DisableLearn, [&] { return learn.FoundIn(key); }, kLearnOpening,
      loc::kAskLearnURL);
}

bool KeywordPrompts::AskQuestionableOrLearnURL(const std::string& key) {
  const KeywordTable& naughty = state_.keywords.Naughty();
  const KeywordTable& learn = state_.keywords.Learn();
  bool inLearn = false;
  bool learnKnown = false;
  const auto inNaughty = [&] {
    if (state_.options.DisableLearn != 0) return naughty.FoundIn(key);
    bool found = false;
    KeywordTable::FoundInEach(naughty, learn, key, found, inLearn);
    // A question shown in between may change what the learn prompt finds: then it looks again.
    learnKnown = !found;
    return found;
  };
  if (Ask(key, state_.options.DisableQuestionable, inNaughty, kQuestionableOpening,
          loc::kAskQuestionableURL)) {
    return true;
  }
  return Ask(
      key, state_.options.DisableLearn, [&] { return learnKnown ? inLearn : learn.FoundIn(key); },
      kLearnOpening, loc::kAskLearnURL);
}

}  // namespace gobbleroo
