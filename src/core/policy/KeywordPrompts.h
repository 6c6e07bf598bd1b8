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

  KeywordPrompts(ProgramState& state, MessageDialog& dialog, ErrorReporter& reporter)
      : state_(state), dialog_(dialog), reporter_(reporter) {}

  void AskQuestionableURL(const std::string& key, Done done);
  void AskLearnURL(const std::string& key, Done done);
  // AskQuestionableURL, then AskLearnURL unless that refused: the same questions and answers,
  // with both keyword tables read in one pass.
  void AskQuestionableOrLearnURL(const std::string& key, Done done);
  // The learn question about key, as the user sees it.
  static std::string LearnMessage(const std::string& key);

 private:
  static std::string Message(const char* opening, const std::string& key);
  // found() tells whether the key holds a keyword of the prompt's table; it is called only when
  // the prompt is on and somebody can answer.
  template <typename Found>
  void Ask(const std::string& key, std::int16_t disabled, Found found, const char* opening,
           int location, Done done);
  // Files the user's answer; true when the address is refused.
  bool File(const std::string& key, int answer);

  ProgramState& state_;
  MessageDialog& dialog_;
  ErrorReporter& reporter_;
};

}  // namespace gobbleroo
