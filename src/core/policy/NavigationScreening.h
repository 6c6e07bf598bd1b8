#pragma once

#include <functional>
#include <string>

#include "../ProgramState.h"
#include "../ports/BrowserWindow.h"
#include "../ports/ErrorReporter.h"
#include "../ports/KeyboardState.h"
#include "../ports/MessageDialog.h"
#include "KeywordPrompts.h"

namespace gobbleroo {

// Screens every navigation of a window (or of one of its frames) and the page a window shows when
// its title changes: counts it, records unknown addresses as new, refuses blocked ones, confirms
// notify-list ones with the user and asks the keyword prompts.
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
  // failure.
  void BeforeNavigate2(const std::string& URL, bool& Cancel);
  // Screens the window's current location; refusing closes the window. Failures: 215.
  void TitleChange(BrowserWindow& browser);

 private:
  // The screening steps after the count; refuse() cancels or closes. True when refused.
  bool Screen(const std::string& key, const std::function<void()>& refuse);
  // Files a notify answer: the key goes to target and leaves NOTIFY only once target holds it.
  void MoveFromNotify(const std::string& key, ListCategory target);

  ProgramState& state_;
  KeyboardState& keyboard_;
  MessageDialog& dialog_;
  ErrorReporter& reporter_;
  KeywordPrompts prompts_;
};

}  // namespace gobbleroo
