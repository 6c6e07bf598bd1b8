#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "CdpSession.h"
#include "NavigationRecord.h"
#include "WorkerHolds.h"
#include "browser/RequestScreening.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// Requests, pages and frames included, are refused by the browser itself, much faster than
// a pause on the debugging connection could; web socket handshakes it never lets the program hold
// at all. The rules are an extension's of ours, loaded into the protected profile, and the
// screening writes them: into the extension's rulesets before the browser starts, and on top of
// them later. The extension's worker is reached over its debugging session; every kCheckMs the
// rules are brought up to date (only the changed ones travel), what they refused is counted, and
// the documents the browser's navigations started are taken to be counted and recorded.
class RefusalGuard {
 public:
  static constexpr int kCheckMs = 500;
  // How long the first window waits for the rules when the extension does not come.
  static constexpr int kStartMs = 5000;
  // How long a page waits for a change of the rules before it goes anyway.
  static constexpr int kCurrentMs = 2000;
  // How often a worker whose process ended is asked to start again.
  static constexpr int kWakeMs = 1000;

  // folder: the extension's, as given to the browser; empty: none is loaded.
  RefusalGuard(CdpSession& session, ErrorReporter& reporter, const QString& folder,
               int startMs = kStartMs);

  void SetScreening(RequestScreening* screening) {
    screening_ = screening;
    navigations_.SetScreening(screening);
    holds_.SetScreening(screening);
  }
  // Writes the extension with the screening's rules as they are, before the browser that loads it
  // starts; failures are thrown as Failure. After one, every rule goes on top of whatever rulesets
  // the browser loads.
  void WriteExtension();
  // A target attached under session; scriptUrl is its address. True when it is the extension's
  // worker.
  bool Attached(const QString& session, const QString& scriptUrl);
  void Detached(const QString& session);
  // The connection ended: the worker is reached again only once it attaches on the next one.
  void Disconnected() { Detached(session_); }
  // The process that ran the target of session ended. The browser keeps the worker's session and
  // its rules, but nothing reaches them until the worker is started again (Reloaded).
  void Crashed(const QString& session);
  // The target of session was started again after its process ended; it waits for the debugger.
  void Reloaded(const QString& session);
  // The session of a watched page (empty: none): a worker whose process ended is started again
  // through it.
  void SetPageSession(std::function<QString()> pageSession) {
    pageSession_ = std::move(pageSession);
  }
  // Brings the rules up to date and counts refusals; also run by the timer.
  void Check();
  // Runs then once the rules are in place; at once when no extension is loaded, and after kStartMs
  // (reported) when it does not come. Only the last one asked for runs, and only while the
  // connection it was asked on lasts.
  void WhenInPlace(std::function<void()> then);
  // The extension's worker is reached and holds the rules of the screening as it was last checked.
  bool IsInPlace() const { return !session_.isEmpty() && synced_ && !sending_; }
  // The browser refuses by itself what the rules refuse: the extension took the last rules it was
  // sent, and no later ones were refused (a change in flight is in place within kCheckMs).
  bool Refuses() const { return !session_.isEmpty() && synced_ && !failed_; }
  // Runs go once the browser refuses by the screening's current rules, or refuses nothing by
  // itself; after kCurrentMs at the latest. A page let go before its list change reached the
  // browser would load by the old rules: an address just allowed would still have its ads refused.
  void WhenCurrent(std::function<void()> go);
  // The worker tells of every document the browser's navigations start, and they are counted and
  // recorded from there: the hold only decides them. False while no worker of this start is
  // reached (its process ended, or an older worker that does not tell).
  bool TellsNavigations() const { return !session_.isEmpty() && !lost_ && !untold_; }
  NavigationRecord& Navigations() { return navigations_; }
  // Runs whenever Refuses() changes.
  void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }

  static constexpr int kRefusalToldMs = WorkerHolds::kRefusalToldMs;
  // Has the browser let the page at address, which its rules just refused, load once more in the
  // tab it was refused in, and only there, and only once; the refusal is taken back from the
  // counts. done(true) once that is in place; done(false) when it is not (no such refusal was
  // seen, a posted form's, no worker), reported when the worker failed.
  void AllowOnce(const QString& address, std::function<void(bool)> done);

  // The extension's holding page, where the rules send the documents that need the user (its "#"
  // followed by the address); empty when no extension is loaded.
  const QString& HoldPage() const { return holds_.HoldPage(); }
  // Tells the holding pages of address the program's answer: load it, or leave it refused.
  void Answer(const QString& address, bool load, std::function<void()> taken = {}) {
    holds_.Answer(address, load, IsInPlace(), std::move(taken));
  }
  // How often the worker's process ended in this run; the extension's pages ended with it.
  int WorkerEnded() const { return ended_; }
  using Held = WorkerHolds::Held;
  static constexpr const char* kHeldBinding = WorkerHolds::kHeldBinding;
  void OnHeld(std::function<void(const Held&)> held) { holds_.OnHeld(std::move(held)); }
  // A binding called; false when it is not the worker's (only the worker has it; a page opens
  // another session to it, and the worker keeps both).
  bool BindingCalled(const QJsonObject& params) {
    return !origin_.isEmpty() && holds_.BindingCalled(params);
  }

 private:
  // Numbers of the rules that hold documents, and of the worker's own releases, start here.
  static constexpr int kAsks = 1 << 28;
  // The rule's number: the same for the same name as long as the program runs.
  int Number(const RefusalRule& rule);
  // The screening's rules, those that hold documents included, and their version.
  std::vector<RefusalRule> Rules() const;
  std::uint64_t RulesVersion() const;
  // The ruleset a rule is written into.
  static int Home(int number);
  void SendRules();
  void TakeRefusals();
  void Report(const QString& problem);
  // The worker of session is met: it holds the rulesets as written, nothing on top.
  void Start(const QString& session);
  // Tells of a change of Refuses().
  void Changed();
  bool IsCurrent() const;
  void RunWaitingForCurrent();
  // Asks the browser to start the worker again (at most every kWakeMs); reports once when it has
  // not come back within startMs_ of the first asking.
  void Wake();

  CdpSession& cdp_;
  ErrorReporter& reporter_;
  QString folder_;
  QString origin_;
  WorkerHolds holds_;
  RequestScreening* screening_ = nullptr;
  QString session_;
  // Replies of an earlier round (another worker, or one whose process ended since) are not used.
  int round_ = 0;
  // The worker's process ended and it has not been started again yet.
  bool lost_ = false;
  int ended_ = 0;
  std::function<QString()> pageSession_;
  QElapsedTimer wokenAt_;    // the last asking; invalid: not asked yet
  QElapsedTimer lostSince_;  // the first asking
  bool toldLost_ = false;
  // Rule name -> the rule's number; numbers of refusing rules are odd, the others even.
  QHash<QString, int> numbers_;
  int nextOdd_ = 1;
  int nextEven_ = 2;
  int nextAsk_ = kAsks;
  // The extension's rulesets as last written (rule number -> digest), and their tag; no tag: none
  // were written, or the browser loaded others.
  QHash<int, std::uint64_t> written_;
  QString tag_;
  // What the worker holds on top of them: rulesets turned off, and rules added (number ->
  // digest).
  QSet<int> disabled_;
  QHash<int, std::uint64_t> added_;
  std::uint64_t sentVersion_ = 0;
  // The rules of failedVersion_ were refused: not sent again.
  bool failed_ = false;
  std::uint64_t failedVersion_ = 0;
  bool synced_ = false;
  bool sending_ = false;
  bool taking_ = false;
  bool untold_ = false;  // the worker is of a start that did not tell its navigations
  NavigationRecord navigations_;
  QTimer timer_;
  std::function<void()> waiting_;
  const CdpTransport* waitingOn_ = nullptr;
  QTimer startTimer_;
  int startMs_;
  std::vector<std::function<void()>> waitingForCurrent_;
  QTimer currentTimer_;
  std::function<void()> changed_;
  bool refused_ = false;  // Refuses(), as last told
};

}  // namespace gobbleroo
