/*
 * Looks a key up in the keyword tables, asks the user about a hit, files the choice in the URL
 * lists and tells done whether to refuse the key. AskQuestionableOrLearnURL passes what Find found
 * to Ask, which selects the question; AskOne shows it and File stores the answer. Answers arrive
 * through callbacks, so a possible learn question after the questionable one is asked from inside
 * the first one's callback.
 */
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

void KeywordPrompts::AskOne(const std::string& key, const char* opening, int location, Done done) {
  // Told once: by the answer, or here when the question could not be asked.
  const auto once = std::make_shared<Done>(std::move(done));
  // Copies of this lambda share one Done through the pointer, so whichever runs first uses it up
  // for all.
  const auto tell = [once](bool refuse) {
    if (!*once) return;
    // Taken out and cleared before the call, so that a call leading back here finds nothing left
    // to tell.
    const Done call = std::move(*once);
    *once = nullptr;
    call(refuse);
  };
  bool asked = false;
  Trap(reporter_, location, [&] {
    // The answer may come after this function has returned: key is captured by value, and this
    // object must outlive the open question.
    dialog_.AskLater(MessageDialog::Display::kLearn, Message(opening, key), key,
                     [this, key, location, tell](int answer) {
                       // After a hit the outcome is "refuse" until the choice is filed.
                       bool refuse = true;
                       Trap(reporter_, location, [&] { refuse = File(key, answer); });
                       tell(refuse);
                     });
    asked = true;
  });
  // Still false when AskLater threw, and then the key is refused. If the callback had already run,
  // this does nothing.
  if (!asked) tell(true);
}

bool KeywordPrompts::File(const std::string& key, int answer) {
  UrlListStore& lists = state_.lists;
  // 1 allows and 3 notifies; any other number falls through to the block at the end.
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

KeywordPrompts::Hits KeywordPrompts::Find(const std::string& key) {
  Hits hits;
  // Nobody to ask: nothing is found, as if the prompts were switched off.
  if (!dialog_.CanAsk()) return hits;
  const OptionValues& options = state_.options;
  const KeywordTable& naughty = state_.keywords.Naughty();
  const KeywordTable& learn = state_.keywords.Learn();
  const bool askQuestionable = options.DisableQuestionable == 0;
  const bool askLearn = options.DisableLearn == 0;
  Trap(reporter_, loc::kAskQuestionableURL, [&] {
    if (askQuestionable && askLearn) {
      // With both prompts on, one call searches both tables for the key.
      KeywordTable::FoundInEach(naughty, learn, key, hits.questionable, hits.learn);
    } else if (askQuestionable) {
      hits.questionable = naughty.FoundIn(key);
    } else if (askLearn) {
      hits.learn = learn.FoundIn(key);
    }
  });
  if (hits.questionable) {
    // The learn hit is dropped because Ask searches that table again after the first answer. With
    // learn prompts off, learnKnown is true and that first answer settles the matter.
    hits.learn = false;
    hits.learnKnown = !askLearn;
  }
  return hits;
}

void KeywordPrompts::Ask(const std::string& key, const Hits& hits, Done done) {
  if (!hits.questionable) {
    if (hits.learn) {
      AskOne(key, kLearnOpening, loc::kAskLearnURL, std::move(done));
    } else {
      done(false);
    }
    return;
  }
  AskOne(key, kQuestionableOpening, loc::kAskQuestionableURL,
         [this, key, learnKnown = hits.learnKnown, done](bool refuse) {
           // A refused key gets no second question.
           if (refuse || learnKnown) {
             done(refuse);
             return;
           }
           // The learn table is read now: the answer may have changed what there is to ask.
           bool found = false;
           // If this check fails, found stays false and the key, already let through by the first
           // answer, is not refused.
           Trap(reporter_, loc::kAskLearnURL, [&] {
             found = state_.options.DisableLearn == 0 && dialog_.CanAsk() &&
                     state_.keywords.Learn().FoundIn(key);
           });
           // questionable is false here, so this second pass asks the learn question at most and
           // cannot come round again.
           Ask(key, Hits{false, found, true}, done);
         });
}

void KeywordPrompts::AskQuestionableOrLearnURL(const std::string& key, Done done) {
  const Hits hits = Find(key);
  if (!hits.Any()) {
    done(false);
    return;
  }
  Ask(key, hits, std::move(done));
}

}  // namespace gobbleroo
