#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PolicyScreening.h"
#include "browser/ControlClickGate.h"
#include "browser/IEEvents.h"
#include "browser/cdp/CdpBrowser.h"
#include "browser/cdp/ProtectedBrowser.h"
#include "browser/firefox/FirefoxBrowser.h"
#include "core/ProgramState.h"
#include "core/policy/NavigationScreening.h"
#include "core/policy/PopUpDecision.h"
#include "core/ports/KeyboardState.h"
#include "core/ports/MessageDialog.h"
#include "core/ports/SettingsStore.h"
#include "core/ports/StartUpWindows.h"
#include "core/settings/Settings.h"
#include "platform/QtEventPump.h"

namespace gobbleroo {

// The running program: the state, the policy, the protected browser and the browser event
// control that hands the browser's windows to the policy; and its one start-up path, which the
// executable and the end-to-end tests both run.
class Program {
 public:
  struct Environment {
    std::string dataRoot;
    // Where browser.log goes; empty: the data root.
    std::string logFolder;
    QString chromium = QStringLiteral("chromium");
    QStringList browserFlags;
    QString devToolsUrl;
    QString firefox = QStringLiteral("firefox-esr");
    // The executable with the host mode the protected Firefox starts.
    QString hostProgram;
    // Where that host reaches the program; empty: beside the hand-over socket.
    QString guardSocket;
  };
  // GOBBLEROO_CHROMIUM, GOBBLEROO_FIREFOX, GOBBLEROO_BROWSER_FLAGS and GOBBLEROO_CDP_URL; the log
  // folder from the XDG variables.
  static Environment FromEnvironment(const std::string& dataRoot);

  Program(const Environment& environment, ErrorReporter& reporter, SettingsStore& store,
          KeyboardState& keyboard, MessageDialog& dialog);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The initialisation a second after the splash opened, once: the online checks when
  // "AutoUpdate" is 1, the keyword lists, the main window's load (which switches monitoring on
  // and reads the options), the five URL lists, then the main window shown or kept in the tray
  // with the tips and the tutorial, and the splash closed. windows are the program's own in the
  // executable; a test gives its stand-ins for the ones it does not show.
  void StartUp(StartUpWindows& windows);
  // Which protected browser an address opens in: the one the settings chose, or one a desktop
  // entry of that browser names. Both run side by side on the same lists when asked for.
  enum class Which { kChosen, kChromium, kFirefox };
  // Opens address (or an empty window) in the protected browser; waits for the lists.
  void OpenBrowser(const QString& address, Which which = Which::kChosen);
  // Runs work once the lists are loaded (at once when they are): a change made before would be
  // undone by the load.
  void AfterLists(std::function<void()> work);

  ProgramState& State() { return state_; }
  IEEvents& Events() { return events_; }
  // Monitoring on or off in both browsers (the chosen one's control, and the other's once it runs).
  void SetMonitoring(bool on);
  // The windows of the protected browser the settings chose: the event control watches these.
  WindowList& Windows() { return windows_; }
  CdpBrowser& Browser() { return browser_; }
  ProtectedBrowser& Protected() { return protected_; }
  // The protected Firefox, when the settings chose it or an address was opened in it; null
  // otherwise.
  FirefoxBrowser* Firefox() { return firefox_.get(); }

 private:
  void LoadKeywordLists();
  // Loads the five URL lists, watches the protected browser and opens the windows asked for
  // meanwhile.
  void LoadLists();
  void Open(const QString& address, Which which);

  ErrorReporter& reporter_;
  Settings settings_;
  ProgramState state_;
  QtEventPump pump_;
  ControlClickGate controlClicks_;
  PopUpDecision popUps_;
  NavigationScreening screening_;
  RequestVeto veto_;
  PolicyScreening browserScreening_;
  CdpBrowser browser_;
  ProtectedBrowser protected_;
  FirefoxBrowser::Options firefoxOptions_;
  std::unique_ptr<FirefoxBrowser> firefox_;
  bool firefoxChosen_;
  WindowList& windows_;
  IEEvents events_;
  // The other browser's windows, watched once an address was opened in it.
  std::unique_ptr<IEEvents> otherEvents_;
  bool initialised_ = false;
  std::vector<std::pair<QString, Which>> toOpen_;
  std::vector<std::function<void()>> afterLists_;
};

}  // namespace gobbleroo
