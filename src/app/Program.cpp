/*
 * Turns the environment into options for two browsers, wires both to one screening object and runs
 * the start-up steps. Until LoadLists has finished loading, addresses and work that need the lists
 * wait in two queues; afterwards they run at once. One event control watches the browser the
 * settings chose, and a second is made when an address first opens in the other one. Monitoring
 * has to be switched on both controls together.
 */
#include "Program.h"

#include <cstdio>
#include <cstdlib>

#include "HandOver.h"
#include "browser/cdp/GuardExtension.h"
#include "browser/firefox/FirefoxProfile.h"
#include "core/DataRoot.h"
#include "core/ErrorLocation.h"
#include "core/Failure.h"
#include "core/ReportError.h"
#include "core/ShellWords.h"
#include "core/StartUpSequence.h"

namespace gobbleroo {

namespace {

// An unset variable gives a null pointer, which fromLocal8Bit turns into an empty string, so
// callers treat unset and empty alike.
QString Variable(const char* name) {
  return QString::fromLocal8Bit(std::getenv(name));
}

ProtectedBrowser::Options BrowserOptions(const Program::Environment& environment) {
  ProtectedBrowser::Options options;
  options.launch.program = environment.chromium;
  options.launch.profileDir = QString::fromStdString(environment.dataRoot + "/browser-profile");
  options.launch.extraFlags = environment.browserFlags;
  const std::string& logs =
      environment.logFolder.empty() ? environment.dataRoot : environment.logFolder;
  options.launch.stderrFile = QString::fromStdString(logs + "/browser.log");
  options.devToolsUrl = environment.devToolsUrl;
  // The extension folder is set only for a browser the program launches itself, not for one
  // reached through a DevTools address. The constructor hands the same value to browser_, so both
  // agree.
  if (environment.devToolsUrl.isEmpty()) {
    options.launch.extensionDir = GuardExtension::FolderIn(options.launch.profileDir);
  }
  return options;
}

FirefoxBrowser::Options FirefoxOptions(const Program::Environment& environment) {
  FirefoxBrowser::Options options;
  options.program = environment.firefox;
  options.profileDir = QString::fromStdString(environment.dataRoot + "/firefox-profile");
  options.extraFlags = environment.browserFlags;
  // Taken from the Chromium options so that both browsers name the same browser.log, whichever
  // folder was chosen for it.
  options.stderrFile = BrowserOptions(environment).launch.stderrFile;
  options.hostProgram = environment.hostProgram;
  options.nativeHostsFolder = FirefoxProfile::NativeHostsFolder();
  options.socketName = environment.guardSocket;
  if (options.socketName.isEmpty()) {
    // Empty when no folder of this user's alone can take it: the launch says so.
    const QString handOver = HandOver::ServerName(environment.dataRoot);
    // The suffix keeps this socket apart from the hand-over socket, which uses the bare name.
    if (!handOver.isEmpty()) options.socketName = handOver + QStringLiteral("-firefox");
  }
  options.peerIsThisUser = HandOver::PeerIsThisUser;
  return options;
}

// Kept in the profile the program starts; a browser started elsewhere keeps its own.
QString WorkerRecord(const Program::Environment& environment) {
  if (!environment.devToolsUrl.isEmpty()) return {};
  return BrowserOptions(environment).launch.profileDir + QStringLiteral("/worker-scripts");
}

// Runs while Program is being constructed, so a setting that cannot be read must not stop it: the
// result starts as false, which means Chromium. Only the stored value 1 picks Firefox.
bool ChoosesFirefox(Settings& settings, ErrorReporter& reporter) {
  bool firefox = false;
  Trap(reporter, loc::kMain,
       [&] { firefox = settings.ReadNumber(SettingKey::kProtectedBrowser) == 1; });
  return firefox;
}

}  // namespace

Program::Environment Program::FromEnvironment(const std::string& dataRoot) {
  Environment environment;
  environment.dataRoot = dataRoot;
  environment.logFolder = DataRoot::LogFolder(dataRoot, std::getenv("XDG_DATA_HOME"),
                                              std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  // The data root itself is not created here; only a separate log folder is.
  if (environment.logFolder != dataRoot) {
    try {
      DataRoot::MakeFolders(environment.logFolder);
    } catch (const Failure& failure) {
      // The browser then runs without its log.
      std::fprintf(stderr, "Gobbleroo: %s\n", failure.Description().c_str());
    }
  }
  const QString chromium = Variable("GOBBLEROO_CHROMIUM");
  // An empty variable leaves the default program name from Environment in place.
  if (!chromium.isEmpty()) environment.chromium = chromium;
  const QString firefox = Variable("GOBBLEROO_FIREFOX");
  if (!firefox.isEmpty()) environment.firefox = firefox;
  // Words as a shell would split them (quotes keep spaces), never run through a shell.
  std::vector<std::string> flags;
  const char* text = std::getenv("GOBBLEROO_BROWSER_FLAGS");
  // A null pointer must not become a std::string, hence the empty text. The flags are used even
  // when Split returns false; the message only tells the user how the last word was read.
  if (!ShellWords::Split(text != nullptr ? text : "", flags)) {
    std::fputs(
        "Gobbleroo: GOBBLEROO_BROWSER_FLAGS ends inside quotes; its last word runs to the "
        "end\n",
        stderr);
  }
  for (const std::string& flag : flags) environment.browserFlags << QString::fromLocal8Bit(flag);
  environment.devToolsUrl = Variable("GOBBLEROO_CDP_URL");
  return environment;
}

// Members are built in the order the header declares them, and this list depends on it: settings_
// must exist before ChoosesFirefox reads it, browserScreening_ before firefox_, and firefox_
// before firefoxChosen_, windows_ and events_. Moving a declaration in the header can make one of
// them use an unbuilt member.
Program::Program(const Environment& environment, ErrorReporter& reporter, SettingsStore& store,
                 KeyboardState& keyboard, MessageDialog& dialog)
    : reporter_(reporter),
      settings_(store),
      state_(reporter, environment.dataRoot),
      controlClicks_(keyboard),
      popUps_(state_, controlClicks_, reporter),
      screening_(state_, controlClicks_, dialog, reporter),
      veto_(state_, reporter),
      browserScreening_(screening_, popUps_, veto_),
      browser_(reporter, WorkerRecord(environment),
               BrowserOptions(environment).launch.extensionDir),
      protected_(browser_, BrowserOptions(environment), reporter),
      firefoxOptions_(FirefoxOptions(environment)),
      firefox_(ChoosesFirefox(settings_, reporter)
                   ? std::make_unique<FirefoxBrowser>(firefoxOptions_, browserScreening_,
                                                      browserScreening_, reporter)
                   : nullptr),
      firefoxChosen_(firefox_ != nullptr),
      windows_(firefox_ ? firefox_->Windows() : static_cast<WindowList&>(browser_)),
      events_(windows_, reporter, pump_, &browserScreening_) {
  // Done whichever browser was chosen, because Open can still send an address to Chromium when the
  // settings picked Firefox.
  browser_.SetRequestScreening(&browserScreening_);
  browser_.SetControlClickGate(&controlClicks_);
  if (firefox_) firefox_->SetControlClickGate(&controlClicks_);
}

Program::~Program() {
  // Both controls are switched off before any browser goes, since windows_ or the second control
  // may refer to the window list inside firefox_.
  if (otherEvents_) otherEvents_->SetEnabled(false);
  events_.SetEnabled(false);
  firefox_.reset();
  protected_.Stop();
}

void Program::StartUp(StartUpWindows& windows) {
  // The steps capture windows and this by reference, which holds because Run is called before the
  // function returns.
  StartUpSequence::Steps steps;
  steps.autoUpdate = [&] { return settings_.ReadNumber(SettingKey::kAutoUpdate); };
  steps.announceCheck = [&] { windows.AnnounceCheck(); };
  steps.onlineChecks = [&] { windows.RunOnlineChecks(); };
  steps.loadKeywordLists = [&] { LoadKeywordLists(); };
  steps.loadMainWindow = [&] { windows.LoadMainWindow(); };
  steps.loadLists = [&] { LoadLists(); };
  // Read when the step is called, not when it is set up: loading the main window fills in the
  // options first.
  steps.minimizeToTrayOnStartup = [&] { return int{state_.options.MinimizeToTrayOnStartup}; };
  steps.hideMainWindow = [&] { windows.HideMainWindow(); };
  steps.showMainWindow = [&] { windows.ShowMainWindow(); };
  steps.showTips = [&] { return int{state_.options.ShowTips}; };
  steps.showTipsWindow = [&] { windows.ShowTips(); };
  steps.bringTipsToFront = [&] { windows.BringTipsToFront(); };
  steps.tutorial = [&] { return settings_.ReadNumber(SettingKey::kTutorial); };
  steps.showTutorial = [&] { windows.ShowTutorial(); };
  steps.bringNewReleaseToFront = [&] { windows.BringNewReleaseToFront(); };
  steps.closeSplash = [&] { windows.CloseSplash(); };
  StartUpSequence::Run(steps, reporter_);
}

void Program::LoadKeywordLists() {
  state_.keywords.LoadLearnList();
  state_.keywords.LoadNaughtyList();
}

void Program::LoadLists() {
  for (ListCategory category : ListCategories::kAll) {
    state_.lists.LoadList(category);
  }
  protected_.Watch();
  // Set before the queues are emptied, so that anything the queued work asks for runs directly
  // instead of joining a queue nobody will empty again.
  initialised_ = true;
  // exchange empties the member before the loop starts, so the loop walks a vector of its own.
  // Waiting addresses open in the order they were asked for, and all of them before the waiting
  // work.
  for (const auto& [address, which] : std::exchange(toOpen_, {})) Open(address, which);
  for (const auto& work : std::exchange(afterLists_, {})) work();
}

void Program::AfterLists(std::function<void()> work) {
  if (!initialised_) {
    afterLists_.push_back(std::move(work));
    return;
  }
  work();
}

void Program::OpenBrowser(const QString& address, Which which) {
  if (!initialised_) {
    // Which is stored as given; Open resolves kChosen later with the same result, as
    // firefoxChosen_ does not change after construction.
    toOpen_.emplace_back(address, which);
    return;
  }
  Open(address, which);
}

void Program::SetMonitoring(bool on) {
  events_.SetEnabled(on);
  if (otherEvents_) otherEvents_->SetEnabled(on);
}

void Program::Open(const QString& address, Which which) {
  // From here on only the two real browsers are left, so the comparison with firefoxChosen_ below
  // is a plain yes or no.
  if (which == Which::kChosen) which = firefoxChosen_ ? Which::kFirefox : Which::kChromium;
  const bool firefox = which == Which::kFirefox;
  // When the settings chose Chromium, Firefox is made only at the first address meant for it and
  // is then kept for later ones.
  if (firefox && !firefox_) {
    firefox_ = std::make_unique<FirefoxBrowser>(firefoxOptions_, browserScreening_,
                                                browserScreening_, reporter_);
  }
  // A window nobody watches would pass its documents unscreened.
  if (firefox != firefoxChosen_ && !otherEvents_) {
    // With Chromium chosen, the first address for Firefox gives firefox true and firefoxChosen_
    // false, so the second control is made over Firefox's windows; the next such address finds it
    // there. firefox_ cannot stand in for firefoxChosen_ here, as it is already set by now.
    WindowList& windows = firefox ? firefox_->Windows() : static_cast<WindowList&>(browser_);
    otherEvents_ = std::make_unique<IEEvents>(windows, reporter_, pump_, &browserScreening_);
    // Takes over the current state, because earlier SetMonitoring calls could reach events_ only.
    otherEvents_->SetEnabled(events_.Enabled());
  }
  // Comes last, so the control is already in place when the new window appears.
  if (firefox) {
    firefox_->Open(address);
  } else {
    protected_.Open(address);
  }
}

}  // namespace gobbleroo
