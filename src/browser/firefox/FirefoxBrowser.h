#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "FirefoxTabs.h"
#include "browser/BrowserScreening.h"
#include "browser/RequestScreening.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// The protected Firefox: a profile of ours, started by us with our extension in it. The extension
// reaches the program over native messaging: the browser starts the executable's host mode, which
// passes the frames (a 4-byte length in the machine's order, then JSON) on to a socket of this
// adapter, unchanged. Requests that are no documents the browser refuses by the lists' rules, which
// the adapter sends whenever they change; each document waits in the browser for the answer of the
// navigation screening. Nothing is opened before the rules are in.
class FirefoxBrowser : public QObject {
 public:
  // How often the rules are compared with the lists.
  static constexpr int kCheckMs = 500;
  // How long the extension may take to hold the rules after the browser started before the
  // program says so; the addresses asked for wait all the same, never opened unscreened.
  static constexpr int kStartMs = 10000;
  // A browser that ended by a crash or a kill is started again this long after (the program itself
  // may be ending with it, as at a log-out) ...
  static constexpr int kBringBackMs = 1000;
  // ... but not when it ended again this soon after being brought back.
  static constexpr int kAgainMs = 60000;
  // How long a document let go waits for the browser to hold the lists' current rules.
  static constexpr int kCurrentMs = 2000;
  // The browser takes at most 1 MiB in one message from the host: rules go in pieces below it.
  static constexpr int kRulesPiece = 512 * 1024;
  // What the extension sends is an address or a short reply.
  static constexpr int kMaxFromBrowser = 4 * 1024 * 1024;

  struct Options {
    QString program = QStringLiteral("firefox-esr");
    QString profileDir;
    QStringList extraFlags;
    QString stderrFile;
    // The executable the browser starts as the host, and where its manifest goes.
    QString hostProgram;
    QString nativeHostsFolder;
    // The socket the host reaches us at (a full path, in a folder of this user's alone).
    QString socketName;
    // Whether the process at the other end of a socket is this user's.
    std::function<bool(qintptr)> peerIsThisUser;
  };
  // The name of the variable that hands the host the socket's name.
  static constexpr char kSocketVariable[] = "GOBBLEROO_GUARD_SOCKET";

  FirefoxBrowser(Options options, BrowserScreening& documents, RequestScreening& requests,
                 ErrorReporter& reporter, int startMs = kStartMs);
  ~FirefoxBrowser() override;

  // Opens address (or an empty tab), starting the browser when it is not running.
  void Open(const QString& address);
  // Ends the browser and waits for it.
  void Stop();
  // The extension holds the lists' rules as they were last checked.
  bool RulesInPlace() const { return host_ != nullptr && inPlace_; }
  // ... and those are the rules of the lists as they are now.
  bool RulesCurrent() {
    return RulesInPlace() && !sending_ && sentVersion_ == requests_.RefusalRulesVersion();
  }
  qint64 ProcessId() const { return process_.processId(); }
  // Documents asked of the program whose answer has not gone back yet.
  int Held() const { return held_; }
  // Its tabs, as the list of browser windows.
  WindowList& Windows() { return tabs_; }
  // Opened while what the user's own Control-click started is raised (may be null: never).
  void SetControlClickGate(ControlClickGate* gate) { tabs_.SetControlClickGate(gate); }

 private:
  bool Launch();
  void Ended(int code, QProcess::ExitStatus status);
  void BringBack(const QString& how);
  void Accept();
  void Read();
  void Take(const QJsonObject& message);
  // Whether message tells of a tab; TakeTab takes it.
  static bool AboutTab(const QJsonObject& message);
  void TakeTab(const QJsonObject& message);
  // tab: the tab the document is for (-1: none, it is screened by its address alone); frame: 0
  // for the tab's own document, else the frame's id.
  void Ask(int id, const std::string& url, int tab, int frame);
  void SendRules();
  // Runs go once the browser holds the lists' current rules; after kCurrentMs at the latest. A
  // document let go before a list change reached the browser would load by the old rules: an
  // address just allowed would still have its ads refused.
  void WhenCurrent(std::function<void()> go);
  void RunWaitingForCurrent();
  void Send(const QByteArray& json);
  void OpenWaiting();
  // Addresses sent to the browser that it did not say it opened wait again for the next one.
  void KeepUnopened();
  void Report(int location, const QString& problem);

  Options options_;
  BrowserScreening& documents_;
  RequestScreening& requests_;
  ErrorReporter& reporter_;
  QProcess process_;
  QLocalServer server_;
  QLocalSocket* host_ = nullptr;
  QByteArray received_;
  // Answers given after the host went away, or after this adapter, go nowhere.
  std::shared_ptr<QLocalSocket*> answerTo_;
  bool inPlace_ = false;
  int held_ = 0;
  bool sending_ = false;
  std::uint64_t sentVersion_ = 0;
  std::uint64_t sendingVersion_ = 0;
  QStringList toOpen_;
  // Sent, by the number the browser answers with, until it says it opened them.
  std::map<int, QString> opening_;
  int nextOpening_ = 1;
  // This run's extension took the rules once: a clean end then is no failure to start.
  bool heldRules_ = false;
  QTimer check_;
  std::vector<std::function<void()>> waitingForCurrent_;
  QTimer currentTimer_;
  QTimer startTimer_;
  FirefoxTabs tabs_{[this](const QJsonObject& message) {
    Send(QJsonDocument(message).toJson(QJsonDocument::Compact));
  }};
  // The extension lost the program while the browser runs: said when it is not back in time.
  bool lost_ = false;
  bool stopping_ = false;
  QElapsedTimer broughtBack_;
};

}  // namespace gobbleroo
