#pragma once

#include <functional>
#include <memory>
#include <string>

#include "../ProgramState.h"
#include "../ports/ErrorReporter.h"
#include "../ports/MessageDialog.h"

namespace gobbleroo {

// The questionable-material and learn (advertisement) prompts: when a key contains a keyword,
// ask the user how to treat it from now on and file the answer. The outcome is told to done,
// once: true means "refuse". It comes at once when nothing is asked, else when the user answers.
class KeywordPrompts {
 public:
  using Done = std::function<void(bool refuse)>;
  // What the keyword tables hold for a key, as far as the prompts are on and somebody can answer.
  struct Hits {
    bool questionable = false;
    bool learn = false;
    // False when the learn table is to be read only after the questionable answer (a question
    // shown in between may change what it finds).
    bool learnKnown = true;
    bool Any() const { return questionable || learn; }
  };

  KeywordPrompts(ProgramState& state, MessageDialog& dialog, ErrorReporter& reporter)
      : state_(state), dialog_(dialog), reporter_(reporter) {}

  // Reads both tables in one pass and asks nothing. A failure is reported (189) and finds nothing.
  Hits Find(const std::string& key);
  // Asks what Find found: the questionable prompt, then the learn prompt unless that refused.
  void Ask(const std::string& key, const Hits& hits, Done done);
  // Find, then Ask, or done(false) at once when nothing was found.
  void AskQuestionableOrLearnURL(const std::string& key, Done done);
  // The learn question about key, as the user sees it.
  static std::string LearnMessage(const std::string& key);

 private:
  static std::string Message(const char* opening, const std::string& key);
  // One prompt about a key it was found for; a failure before the question is asked refuses.
  void AskOne(const std::string& key, const char* opening, int location, Done done);
  // Files the user's answer; true when the address is refused.
  bool File(const std::string& key, int answer);

  ProgramState& state_;
  MessageDialog& dialog_;
  ErrorReporter& reporter_;
};

}  // namespace gobbleroo
