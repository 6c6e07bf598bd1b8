#include "RefusalGuard.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <utility>

#include "GuardExtension.h"
#include "browser/BrowserLocation.h"
#include "core/Failure.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

// Sorted because the numbers come out of sets, whose order is arbitrary. An empty list gives "[]".
QByteArray NumberList(QList<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  QByteArray list = "[";
  for (const int n : numbers) {
    if (list.size() > 1) list += ',';
    list += QByteArray::number(n);
  }
  return list + ']';
}

}  // namespace

void RefusalGuard::WriteExtension() {
  std::vector<QByteArray> rulesets(GuardExtension::kRulesets, "[");
  QHash<int, std::uint64_t> written;
  std::uint64_t tag = 0;
  if (screening_ != nullptr) {
    for (const RefusalRule& rule : Rules()) {
      const int number = Number(rule);
      written.insert(number, rule.digest);
      tag += (rule.digest ^ static_cast<std::uint64_t>(number)) * 0x9e3779b97f4a7c15ULL;
      QByteArray& ruleset = rulesets[static_cast<std::size_t>(Home(number))];
      if (ruleset.size() > 1) ruleset += ',';
      GuardExtension::AppendRule(ruleset, rule, number, true, holds_.HoldPage());
    }
  }
  for (QByteArray& ruleset : rulesets) ruleset += ']';
  const QString name = QString::number(tag, 16);
  // Until the rulesets are written whole, none of them are the ones the worker goes by.
  written_.clear();
  tag_.clear();
  GuardExtension::Write(folder_, rulesets, name);
  written_ = std::move(written);
  tag_ = name;
}

RefusalGuard::RefusalGuard(CdpSession& session, ErrorReporter& reporter, const QString& folder,
                           int startMs)
    : cdp_(session),
      reporter_(reporter),
      folder_(folder),
      holds_(
          folder.isEmpty() ? QString() : GuardExtension::HoldPage(folder),
          [this](const QString& expression, WorkerHolds::Reply reply) {
            const int round = round_;
            cdp_.Command(
                "Runtime.evaluate",
                {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
                session_, [this, round, reply](const CdpMessage& message) {
                  reply(message, round == round_);
                });
          },
          [this](const QString& problem) { Report(problem); }),
      startMs_(startMs) {
  if (folder.isEmpty()) return;
  origin_ = QStringLiteral("chrome-extension://") + GuardExtension::Id(folder) + QLatin1Char('/');
  QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
  currentTimer_.setSingleShot(true);
  QObject::connect(&currentTimer_, &QTimer::timeout, [this] { RunWaitingForCurrent(); });
  timer_.start(kCheckMs);
  startTimer_.setSingleShot(true);
  QObject::connect(&startTimer_, &QTimer::timeout, [this] {
    if (!waiting_ || cdp_.Connection() != waitingOn_) return;
    Report(QStringLiteral("its extension did not start within %1 ms").arg(startMs_));
    std::exchange(waiting_, {})();
  });
}

void RefusalGuard::WhenCurrent(std::function<void()> go) {
  if (IsCurrent()) {
    go();
    return;
  }
  waitingForCurrent_.push_back(std::move(go));
  // A running timer is not started again: the limit counts from the first function that waits, and
  // later ones share it.
  if (!currentTimer_.isActive()) currentTimer_.start(kCurrentMs);
  // IsCurrent was false, so screening_ is not null, which SendRules relies on. If a change is
  // already under way, its reply handler sends the newer rules.
  if (!sending_) SendRules();
  if (IsCurrent()) RunWaitingForCurrent();  // nothing the browser holds had changed
}

bool RefusalGuard::IsCurrent() const {
  return !Refuses() || screening_ == nullptr || RulesVersion() == sentVersion_;
}

void RefusalGuard::RunWaitingForCurrent() {
  currentTimer_.stop();
  // The list is taken out first: a function that calls WhenCurrent again adds to a new list, not
  // to the one being walked.
  for (auto& go : std::exchange(waitingForCurrent_, {})) go();
}

void RefusalGuard::WhenInPlace(std::function<void()> then) {
  if (origin_.isEmpty() || IsInPlace()) {
    then();
    return;
  }
  // Holds a single function: a second call before the first was released replaces it. The
  // connection is remembered with it, so that rules taken on a later connection do not release it.
  waiting_ = std::move(then);
  waitingOn_ = cdp_.Connection();
  startTimer_.start(startMs_);
}

bool RefusalGuard::Attached(const QString& session, const QString& scriptUrl) {
  if (origin_.isEmpty() || !scriptUrl.startsWith(origin_)) return false;
  // Before its script runs: what the rules hold is told at once. (The binding stays when the
  // worker is started again; without it, the worker keeps what it held for the next count.)
  cdp_.Command("Runtime.addBinding", {{"name", QLatin1String(kHeldBinding)}}, session);
  // The same worker again, through a page of the extension (its holding page): the guard stays on
  // the session it has, which lives as long as the worker; this one ends with the page.
  if (!session_.isEmpty() && !lost_ && session != session_) return true;
  Start(session);
  return true;
}

void RefusalGuard::Start(const QString& session) {
  session_ = session;
  ++round_;
  lost_ = false;
  toldLost_ = false;
  added_.clear();
  disabled_.clear();
  synced_ = false;
  sending_ = false;
  taking_ = false;
  failed_ = false;
  untold_ = false;
  Changed();
}

void RefusalGuard::Detached(const QString& session) {
  if (session != session_) return;
  session_.clear();
  ++round_;
  lost_ = false;
  synced_ = false;
  navigations_.Flush();
  Changed();
}

void RefusalGuard::Crashed(const QString& session) {
  if (session.isEmpty() || session != session_) return;
  ++round_;
  ++ended_;
  lost_ = true;
  synced_ = false;
  navigations_.Flush();
  sending_ = false;
  taking_ = false;
  wokenAt_.invalidate();
  lostSince_.invalidate();
  Changed();
  Wake();
}

void RefusalGuard::Reloaded(const QString& session) {
  if (session.isEmpty() || session != session_ || !lost_) return;
  // The new worker's binding may be only the one a holding page's session gives it, which goes
  // with that page: what the rules hold would be told to nobody.
  cdp_.Command("Runtime.addBinding", {{"name", QLatin1String(kHeldBinding)}}, session_);
  cdp_.Command("Runtime.runIfWaitingForDebugger", {}, session_);
  // The browser kept the rules, but the worker is new: the first call sets them afresh.
  Start(session_);
  Check();
}

void RefusalGuard::Wake() {
  if (wokenAt_.isValid() && wokenAt_.elapsed() < kWakeMs) return;
  // No window: nothing loads until one opens, and its session wakes the worker then.
  const QString page = pageSession_ ? pageSession_() : QString();
  if (page.isEmpty()) return;
  wokenAt_.start();
  if (!lostSince_.isValid()) {
    lostSince_.start();
  } else if (!toldLost_ && lostSince_.elapsed() >= startMs_) {
    toldLost_ = true;
    Report(QStringLiteral("its extension's worker ended and did not start again within %1 ms")
               .arg(startMs_));
  }
  // A page's service-worker domain can start the extension's worker; it is on only for that.
  cdp_.Command("ServiceWorker.enable", {}, page);
  cdp_.Command("ServiceWorker.startWorker", {{"scopeURL", origin_}}, page);
  cdp_.Command("ServiceWorker.disable", {}, page);
}

void RefusalGuard::Check() {
  if (!cdp_.IsOpen() && !session_.isEmpty()) {
    session_.clear();
    Changed();
  }
  if (session_.isEmpty() || screening_ == nullptr) return;
  if (lost_) {
    Wake();
    return;
  }
  TakeRefusals();
  if (!sending_) SendRules();
  if (!waitingForCurrent_.empty() && IsCurrent()) RunWaitingForCurrent();
}

std::vector<RefusalRule> RefusalGuard::Rules() const {
  std::vector<RefusalRule> rules = screening_->RefusalRules();
  // Without the holding page, a rule that held a document would leave it held for good.
  if (holds_.HoldPage().isEmpty()) return rules;
  for (RefusalRule& rule : screening_->HoldRules()) rules.push_back(std::move(rule));
  return rules;
}

std::uint64_t RefusalGuard::RulesVersion() const {
  const std::uint64_t holds = holds_.HoldPage().isEmpty() ? 0 : screening_->HoldRulesVersion();
  return screening_->RefusalRulesVersion() * 0x9e3779b97f4a7c15ULL + holds;
}

int RefusalGuard::Home(int number) {
  return (number >> 1) % GuardExtension::kRulesets;
}

int RefusalGuard::Number(const RefusalRule& rule) {
  int& number = numbers_[QString::fromStdString(rule.name)];
  if (number == 0) {
    const bool asks = rule.action == RefusalRule::Action::kHold ||
                      rule.action == RefusalRule::Action::kRefusePost;
    int& next = rule.action == RefusalRule::Action::kRefuse ? nextOdd_
                : asks                                      ? nextAsk_
                                                            : nextEven_;
    number = next;
    next += 2;
  }
  return number;
}

void RefusalGuard::SendRules() {
  const std::uint64_t version = RulesVersion();
  if ((synced_ && version == sentVersion_) || (failed_ && version == failedVersion_)) return;
  // A worker met for the first time holds the rulesets as written, nothing on top.
  const bool start = !synced_;
  const QHash<int, std::uint64_t> written = tag_.isEmpty() ? QHash<int, std::uint64_t>() : written_;
  const QSet<int> disabled = start ? QSet<int>() : disabled_;
  const QHash<int, std::uint64_t> added = start ? QHash<int, std::uint64_t>() : added_;
  const std::vector<RefusalRule> rules = Rules();
  // A ruleset is off once one of its rules changed or went; its rules that are left go on top, as
  // do rules that are new.
  QHash<int, std::uint64_t> now;
  for (const RefusalRule& rule : rules) now.insert(Number(rule), rule.digest);
  QSet<int> nowDisabled;
  for (auto it = written.cbegin(); it != written.cend(); ++it) {
    const auto held = now.constFind(it.key());
    if (held == now.cend() || held.value() != it.value()) nowDisabled.insert(Home(it.key()));
  }
  QHash<int, std::uint64_t> nowAdded;
  QByteArray add = "[";
  for (const RefusalRule& rule : rules) {
    const int number = Number(rule);
    if (written.contains(number) && !nowDisabled.contains(Home(number))) continue;
    nowAdded.insert(number, rule.digest);
    const auto held = added.constFind(number);
    if (held != added.cend() && held.value() == rule.digest) continue;
    if (add.size() > 1) add += ',';
    GuardExtension::AppendRule(add, rule, number, true, holds_.HoldPage());
  }
  add += ']';
  QList<int> remove;
  for (auto it = added.cbegin(); it != added.cend(); ++it) {
    const auto held = nowAdded.constFind(it.key());
    if (held == nowAdded.cend() || held.value() != it.value()) remove.append(it.key());
  }
  const QList<int> enable = QSet<int>(disabled).subtract(nowDisabled).values();
  const QList<int> disable = QSet<int>(nowDisabled).subtract(disabled).values();
  if (!start && add == "[]" && remove.isEmpty() && enable.isEmpty() && disable.isEmpty()) {
    sentVersion_ = version;
    return;
  }
  // Until its script has run (it waited for the debugger), the worker has no helper yet.
  const QByteArray call =
      start ? "gobbleroo.start(\"" + tag_.toLatin1() + "\"," + NumberList(disable) + "," + add + ")"
            : "gobbleroo.update(" + NumberList(enable) + "," + NumberList(disable) + "," +
                  NumberList(remove) + "," + add + ")";
  const QByteArray expression = "self.gobbleroo ? " + call + " : 'not ready'";
  sending_ = true;
  const int round = round_;
  cdp_.Command("Runtime.evaluate",
               {{"expression", QString::fromLatin1(expression)},
                {"awaitPromise", true},
                {"returnByValue", true}},
               session_, [this, round, version, nowAdded, nowDisabled](const CdpMessage& reply) {
                 if (round != round_) return;
                 sending_ = false;
                 const QJsonObject result = reply.result.value(QLatin1String("result")).toObject();
                 const QString value = result.value(QLatin1String("value")).toString();
                 if (!reply.failed && value == QLatin1String("ok")) {
                   added_ = nowAdded;
                   disabled_ = nowDisabled;
                   sentVersion_ = version;
                   synced_ = true;
                   failed_ = false;
                   // The rules' text would stay in the worker's heap (some 25 MiB with full
                   // lists): an idle worker seldom collects it by itself.
                   cdp_.Command("HeapProfiler.collectGarbage", {}, session_);
                   holds_.Flush();
                   if (waiting_ && cdp_.Connection() == waitingOn_) std::exchange(waiting_, {})();
                 } else if (value == QLatin1String("not ours")) {
                   // The browser loaded other rulesets than the ones last written: every rule
                   // goes on top, with the rulesets turned off.
                   tag_.clear();
                   written_.clear();
                   SendRules();
                   return;
                 } else if (value != QLatin1String("not ready")) {
                   failed_ = true;
                   failedVersion_ = version;
                   // Part of the change may have been made: the next rules start afresh.
                   synced_ = false;
                   Report(reply.failed ? reply.errorMessage
                                       : result.value(QLatin1String("description")).toString());
                 }
                 Changed();
                 if (waitingForCurrent_.empty()) return;
                 if (!IsCurrent() && !sending_) SendRules();  // the lists changed meanwhile
                 if (IsCurrent()) RunWaitingForCurrent();
               });
}

void RefusalGuard::Changed() {
  if (Refuses() != refused_) {
    refused_ = Refuses();
    if (changed_) changed_();
  }
  // Nothing waits for rules the browser no longer goes by; the hold of every request was asked
  // for first.
  if (!Refuses() && !waitingForCurrent_.empty()) RunWaitingForCurrent();
}

void RefusalGuard::TakeRefusals() {
  if (taking_) return;
  taking_ = true;
  const int round = round_;
  cdp_.Command(
      "Runtime.evaluate",
      {{"expression", QStringLiteral("self.gobbleroo ? gobbleroo.takeRefused() : 0")},
       {"returnByValue", true}},
      session_, [this, round](const CdpMessage& reply) {
        if (round != round_) return;
        taking_ = false;
        const QJsonValue value =
            reply.result.value(QLatin1String("result")).toObject().value(QLatin1String("value"));
        if (value.isObject()) {
          // The refused documents are among the navigations, and counted with them.
          const QJsonObject taken = value.toObject();
          const int refused = taken.value(QLatin1String("refused")).toInt();
          if (refused > 0 && screening_ != nullptr) screening_->RefusedByBrowser(refused, 0);
          navigations_.Told(taken.value(QLatin1String("navigated")).toArray());
          for (const QJsonValue held : taken.value(QLatin1String("held")).toArray()) {
            holds_.TellHeld(held.toObject());
          }
          return;
        }
        // [refused, documents of them], or a plain number: a worker of an older start, which
        // tells no navigations (0 also while the worker's script has not run).
        const QJsonArray counts = value.toArray();
        const int refused = value.isArray() ? counts.at(0).toInt() : value.toInt();
        const int documents = value.isArray() ? counts.at(1).toInt() : 0;
        if (value.isArray()) untold_ = true;
        if (refused > 0 && screening_ != nullptr) {
          screening_->RefusedByBrowser(refused, documents);
        }
      });
}

void RefusalGuard::AllowOnce(const QString& address, std::function<void(bool)> done) {
  if (session_.isEmpty() || lost_) {
    done(false);
    return;
  }
  holds_.AllowOnce(address, std::move(done));
}

void RefusalGuard::Report(const QString& problem) {
  // The Failure is built to be reported, not thrown: the callers are timer and reply handlers,
  // with nothing above them to catch it.
  ReportFailure(
      reporter_, loc::kCdpRefusalRules,
      Failure(Failure::kInternalError,
              "The browser did not take the rules that refuse requests of blocked addresses: " +
                  problem.toStdString()));
}

}  // namespace gobbleroo
