#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Failure.h"
#include "core/ports/BrowserWindow.h"
#include "core/ports/KeyboardState.h"
#include "core/ports/MessageDialog.h"

namespace gobbleroo::test {

class FakeKeyboard : public KeyboardState {
 public:
  bool ControlKeyDown() override {
    if (fail) throw Failure(Failure::kInternalError, "keyboard state unavailable");
    return control;
  }
  bool control = false;
  bool fail = false;
};

// Answers questions from a script, in order. A scripted step may instead run something while the
// question is open (another browser event arriving) before it answers, or fail. With hold set,
// questions asked to be answered later stay open until the test answers them (AnswerHeld), one
// question per subject as the real dialog keeps them.
class ScriptedDialog : public MessageDialog {
 public:
  struct Step {
    int answer = 0;
    std::function<void()> whileOpen;
    bool fail = false;
  };
  struct Question {
    Display display;
    std::string message;
    std::string subject;
  };

  void Answer(int answer) { script.push_back({answer, {}, false}); }

  bool CanAsk() override { return canAsk; }
  int Ask(Display display, const std::string& message, const std::string& subject) override {
    asked.push_back({display, message, subject});
    if (script.empty()) throw Failure(Failure::kInternalError, "unscripted question: " + message);
    Step step = script.front();
    script.pop_front();
    if (step.whileOpen) step.whileOpen();
    if (step.fail) throw Failure(Failure::kInternalError, "dialog failed");
    return step.answer;
  }
  void AskLater(Display display, const std::string& message, const std::string& subject,
                Answered answered) override {
    if (!hold) {
      MessageDialog::AskLater(display, message, subject, std::move(answered));
      return;
    }
    for (Held& question : held) {
      if (question.subject == subject) {
        question.askers.push_back(std::move(answered));
        return;
      }
    }
    asked.push_back({display, message, subject});
    held.push_back({subject, {std::move(answered)}});
  }
  // Answers the open question at index (0: the oldest); its askers are called back.
  void AnswerHeld(std::size_t index, int answer) {
    const Held question = held.at(index);
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
    for (const Answered& asker : question.askers) asker(answer);
  }

  struct Held {
    std::string subject;
    std::vector<Answered> askers;
  };

  bool canAsk = true;
  std::deque<Step> script;
  std::vector<Question> asked;
  bool hold = false;
  std::vector<Held> held;
};

class FakeBrowserWindow : public BrowserWindow {
 public:
  explicit FakeBrowserWindow(std::string location = "") : location(std::move(location)) {}
  std::string LocationURL() override {
    if (gone) throw Failure(Failure::kInternalError, "window has gone");
    return location;
  }
  void Quit() override {
    if (gone) throw Failure(Failure::kInternalError, "window has gone");
    ++quits;
  }
  std::string location;
  int quits = 0;
  bool gone = false;
};

}  // namespace gobbleroo::test
