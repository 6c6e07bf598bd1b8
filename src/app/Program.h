#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "PolicyScreening.h"
#include "QtEventPump.h"
#include "browser/IEEvents.h"
#include "browser/cdp/CdpBrowser.h"
#include "browser/cdp/ProtectedBrowser.h"
#include "core/ProgramState.h"
#include "core/policy/NavigationScreening.h"
#include "core/policy/PopUpDecision.h"
#include "core/ports/KeyboardState.h"
#include "core/ports/MessageDialog.h"
#include "core/ports/SettingsStore.h"
#include "core/settings/Settings.h"

namespace gobbleroo {

// The running program until its windows exist: the state, the policy, the protected browser and
// the browser event control, whose NewWindow takes the pop-up decision.
class Program : private IEEventsHost {
 public:
  struct Environment {
    std::string dataRoot;
    QString chromium = QStringLiteral("chromium");
    QStringList browserFlags;
    QString devToolsUrl;
  };
  // GOBBLEROO_CHROMIUM, GOBBLEROO_BROWSER_FLAGS and GOBBLEROO_CDP_URL.
  static Environment FromEnvironment(const std::string& dataRoot);

  // observer (may be null) sees every event of the control before the program handles it.
  Program(const Environment& environment, ErrorReporter& reporter, SettingsStore& store,
          KeyboardState& keyboard, MessageDialog& dialog, IEEventsHost* observer = nullptr);
  ~Program() override;

  // Reads the options, loads the keyword lists and the five URL lists, switches monitoring on and
  // opens the windows asked for meanwhile.
  void Initialise();
  // Opens address (or an empty window) in the protected browser; waits for Initialise.
  void OpenBrowser(const QString& address);

  ProgramState& State() { return state_; }
  IEEvents& Events() { return events_; }
  CdpBrowser& Browser() { return browser_; }
  ProtectedBrowser& Protected() { return protected_; }

 private:
  void BrowserNavigating(WebBrowserPtr& Browser, const FrameRef& pDisp, const std::string& URL,
                         int Flags, const std::string& TargetFrameName, const std::string& PostData,
                         const std::string& Headers, bool& Cancel) override;
  void DocumentComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                        const std::string& URL) override;
  void DownLoadBegin(WebBrowserPtr& Browser) override;
  void DownLoadComplete(WebBrowserPtr& Browser) override;
  void FileDownload(WebBrowserPtr& Browser, bool& Cancel) override;
  void NavigateComplete(WebBrowserPtr& Browser, const FrameRef& pDisp,
                        const std::string& URL) override;
  void NavigateError(WebBrowserPtr& Browser, const FrameRef& pDisp, const std::string& URL,
                     const std::string& Frame, int StatusCode, bool& Cancel) override;
  void NewWindow(WebBrowserPtr& Browser, WebBrowserPtr& ppDisp, bool& Cancel,
                 std::string& URL) override;
  void OnFullScreen(WebBrowserPtr& Browser, bool FullScreen) override;
  void ProgressChange(WebBrowserPtr& Browser, std::int32_t Progress,
                      std::int32_t ProgressMax) override;
  void TitleChange(WebBrowserPtr& Browser, const std::string& Text) override;
  void WindowClosing(WebBrowserPtr& Browser, bool IsChildWindow, bool& Cancel) override;
  void BrowserCreated(const WebBrowserPtr& Browser) override;
  void BrowserDestroyed() override;

  ErrorReporter& reporter_;
  Settings settings_;
  IEEventsHost* observer_;
  ProgramState state_;
  QtEventPump pump_;
  PopUpDecision popUps_;
  NavigationScreening screening_;
  PolicyScreening browserScreening_;
  CdpBrowser browser_;
  ProtectedBrowser protected_;
  IEEvents events_;
  bool initialised_ = false;
  QStringList toOpen_;
};

}  // namespace gobbleroo
