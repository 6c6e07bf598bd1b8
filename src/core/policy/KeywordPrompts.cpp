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
void KeywordPrompts::Ask(const std::string& key, std::int16_t disabled, Found found,
                         const char* opening, int location, Done done) {
  // Told once: by the answer, or here when nothing was asked.
  const auto once = std::make_shared<Done>(std::move(done));
  const auto tell = [once](bool refuse) {
    if (!*once) return;
    const Done call = std::move(*once);
    *once = nullptr;
    call(refuse);
  };
  // After a hit the outcome is "refuse" until the user's choice is filed, also on a failure.
  bool hit = false;
  bool asked = false;
  Trap(reporter_, location, [&] {
    // Nobody to ask: skipped, as if the prompt were switched off.
    if (disabled != 0 || !dialog_.CanAsk() || !found()) return;
    hit = true;
    dialog_.AskLater(MessageDialog::Display::kLearn, Message(opening, key), key,
                     [this, key, location, tell](int answer) {
                       bool refuse = true;
                       Trap(reporter_, location, [&] { refuse = File(key, answer); });
                       tell(refuse);
                     });
    asked = true;
  });
  if (!asked) tell(hit);
}

bool KeywordPrompts::File(const std::string& key, int answer) {
  UrlListStore& lists = state_.lists;
  if (answer == 1) {
    lists.AddURL(key, ListCategory::kAllowed);
    return false;
  }
  if (answer == 3) {
    lists.AddURL(key, ListCategory::kNotify);
    lists.AddURL(key, ListCategory::kOverride);
    return false;
  }
  lists.AddURL(key, ListCategory::kBlocked);
  return true;
}

void KeywordPrompts::AskQuestionableURL(const std::string& key, Done done) {
  const KeywordTable& naughty = state_.keywords.Naughty();
  Ask(
      key, state_.options.DisableQuestionable, [&] { return naughty.FoundIn(key); },
      kQuestionableOpening, loc::kAskQuestionableURL, std::move(done));
}

void KeywordPrompts::AskLearnURL(const std::string& key, Done done) {
  const KeywordTable& learn = state_.keywords.Learn();
  Ask(
      key, state_.options.DisableLearn, [&] { return learn.FoundIn(key); }, kLearnOpening,
      loc::kAskLearnURL, std::move(done));
}

void KeywordPrompts::AskQuestionableOrLearnURL(const std::string& key, Done done) {
  const KeywordTable& naughty = state_.keywords.Naughty();
  const KeywordTable& learn = state_.keywords.Learn();
  // The learn table's finding from the one pass, kept for a learn prompt that may come later.
  struct LearnScan {
    bool known = false;
    bool found = false;
  };
  const auto scan = std::make_shared<LearnScan>();
  const auto inNaughty = [&] {
    if (state_.options.DisableLearn != 0) return naughty.FoundIn(key);
    bool found = false;
    KeywordTable::FoundInEach(naughty, learn, key, found, scan->found);
    // A question shown in between may change what the learn prompt finds: then it looks again.
    scan->known = !found;
    return found;
  };
  // Runs at once when the questionable prompt asked nothing, else after its answer.
  const auto thenLearn = [this, key, scan, done](bool refuse) {
    if (refuse) {
      done(true);
      return;
    }
    if (!scan->known) {
      AskLearnURL(key, done);
      return;
    }
    const bool found = scan->found;
    Ask(
        key, state_.options.DisableLearn, [found] { return found; }, kLearnOpening,
        loc::kAskLearnURL, done);
  };
  Ask(key, state_.options.DisableQuestionable, inNaughty, kQuestionableOpening,
      loc::kAskQuestionableURL, thenLearn);
}

}  // namespace gobbleroo
