#pragma once

#include <functional>
#include <memory>
#include <string>

#include "../ProgramState.h"
#include "../ports/BrowserWindow.h"
#include "../ports/ErrorReporter.h"
#include "../ports/KeyboardState.h"
#include "../ports/LaterAnswer.h"
#include "../ports/MessageDialog.h"
#include "KeywordPrompts.h"
#include "ScreeningVerdict.h"

namespace gobbleroo {

// Screens every navigation of a window (or of one of its frames) and the page a window shows when
// its title changes: counts it, records unknown addresses as new, refuses blocked ones, confirms
// notify-list ones with the user and asks the keyword prompts. A question does not hold the
// event up: the event returns at once, and the answer is filed and the event refused or let
// through when the user gives it, whatever other questions still wait.
class NavigationScreening {
 public:
  NavigationScreening(ProgramState& state, KeyboardState& keyboard, MessageDialog& dialog,
                      ErrorReporter& reporter)
      : state_(state),
        keyboard_(keyboard),
        dialog_(dialog),
        reporter_(reporter),
        prompts_(state, dialog, reporter) {}

  // The notify question about key, as the user sees it.
  static std::string NotifyMessage(const std::string& key);

  // A failure anywhere is reported (205) and ends the handler with Cancel as it was at the
  // failure. later: how to answer once a question is answered (see ScreeningVerdict::Settle for
  // an event without it).
  void BeforeNavigate2(const std::string& URL, bool& Cancel, LaterAnswer* later = nullptr);
  // BeforeNavigate2 for a navigation the browser tells of by itself as well (Navigated): decided
  // the same, but neither counted nor recorded here; an answered question still files what it
  // files. Failures: 205.
  void Decide(const std::string& URL, bool& Cancel, LaterAnswer* later = nullptr);
  // A document the browser went to, told after the fact: counted and, when it is on no list and
  // its decision asked nothing, recorded as new; never decided or asked about. Only addresses
  // fetched over the network count: the browser also tells of documents made without a request
  // (about:blank, data:), which never reach BeforeNavigate2. Failures: 205.
  void Navigated(const std::string& URL);
  // Screens the window's current location; refusing closes the window. Failures: 215.
  void TitleChange(BrowserWindow& browser, LaterAnswer* later = nullptr);

 private:
  using Verdict = std::shared_ptr<ScreeningVerdict>;
  // The screening steps after the count. True: refuse now. A question asked leaves its verdict,
  // which comes with the answer, in asked. location: where failures are reported. record: an
  // address let go without a question is recorded here (else by Navigated).
  bool Screen(const std::string& key, int location, Verdict& asked, bool record = true);
  // Files the user's answer to the notify question; true when the address is refused.
  bool FileNotifyAnswer(const std::string& key, int answer);
  // Records a key on no list as new, once.
  void RecordNew(const std::string& key);
  // Files a notify answer: the key goes to target and leaves NOTIFY only once target holds it.
  void MoveFromNotify(const std::string& key, ListCategory target);

  ProgramState& state_;
  KeyboardState& keyboard_;
  MessageDialog& dialog_;
  ErrorReporter& reporter_;
  KeywordPrompts prompts_;
};

}  // namespace gobbleroo
