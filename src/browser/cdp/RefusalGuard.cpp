#include "RefusalGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "browser/BrowserLocation.h"
#include "core/DataRoot.h"
#include "core/Failure.h"
#include "core/PathFailure.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

// The rules the browser starts with come in the extension's own rulesets, which the browser
// indexes as it loads them: changing rules the browser keeps across runs would have it write and
// index them all again, seconds with full lists. A change is made on top: the rulesets holding
// rules that changed are turned off, and the current versions of their rules become the browser's
// session rules, which it keeps in memory. (Single rules of a ruleset cannot be turned off: the
// browser ignores that for rules with a regular expression.) version_name tells the guard which
// rules the rulesets hold.
constexpr char kManifest[] = R"({
  "manifest_version": 3,
  "name": "Gobbleroo refusal guard",
  "version": "1",
  "version_name": "%1",
  "permissions": ["declarativeNetRequest", "declarativeNetRequestFeedback"],
  "declarative_net_request": {"rule_resources": [%2]},
  "background": {"service_worker": "guard.js"}
}
)";

// Odd rule numbers refuse; what they refused is counted until the program takes the count, the
// documents (pages and frames) of it apart.
constexpr char kWorker[] =
    R"(// Rules written by Gobbleroo over its debugging connection to this worker.
const rules = chrome.declarativeNetRequest;
let refused = 0;
let documents = 0;
rules.onRuleMatchedDebug.addListener((match) => {
  if (match.rule.ruleId % 2 !== 1) return;
  ++refused;
  if (match.request.type === 'main_frame' || match.request.type === 'sub_frame') ++documents;
});
const sets = (numbers) => numbers.map((n) => 'r' + n);
self.gobbleroo = {
  // The first call: undoes what an earlier run left, turns off the rulesets with rules that
  // changed since they were written and adds the rules on top. The rulesets are used only when
  // they are the ones the program wrote (tag); with tag '' they are not used at all.
  async start(tag, disable, add) {
    const own = tag !== '' && chrome.runtime.getManifest().version_name === tag;
    if (!own && tag !== '') return 'not ours';
    const kept = await rules.getDynamicRules();
    if (kept.length > 0) await rules.updateDynamicRules({removeRuleIds: kept.map((r) => r.id)});
    const all = chrome.runtime.getManifest().declarative_net_request.rule_resources.map((r) => r.id);
    const off = own ? sets(disable) : all;
    await rules.updateEnabledRulesets(
        {enableRulesetIds: all.filter((id) => !off.includes(id)), disableRulesetIds: off});
    const old = await rules.getSessionRules();
    await rules.updateSessionRules({removeRuleIds: old.map((r) => r.id), addRules: add});
    return 'ok';
  },
  // A ruleset goes off only once the rules that take its place are there.
  async update(enable, disable, remove, add) {
    if (enable.length > 0) await rules.updateEnabledRulesets({enableRulesetIds: sets(enable)});
    await rules.updateSessionRules({removeRuleIds: remove, addRules: add});
    if (disable.length > 0) await rules.updateEnabledRulesets({disableRulesetIds: sets(disable)});
    return 'ok';
  },
  takeRefused() {
    const n = [refused, documents];
    refused = 0;
    documents = 0;
    return n;
  },
};
)";

void AppendString(QByteArray& json, std::string_view text) {
  json += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (u < 0x20) {
      json += "\\u00";
      json += "0123456789abcdef"[u >> 4];
      json += "0123456789abcdef"[u & 15];
    } else {
      json += c;
    }
  }
  json += '"';
}

}  // namespace

void RefusalGuard::AppendRule(QByteArray& json, const RefusalRule& rule, int number,
                              bool documents) {
  static const char* const kActions[] = {"block", "allow", "allowAllRequests"};
  const int action = static_cast<int>(rule.action);
  // A window's allowance covers its frames too; a frame is decided by its own address, so the
  // rules for frames rank over it, an allowed address over a refused one. Pages stay the
  // program's: a page the browser refuses shows its error page, which names the refused address.
  const int priority = documents ? action + 4 : action + 1;
  const char* types = "\"excludedResourceTypes\":[\"main_frame\",\"sub_frame\"],";
  if (rule.action == RefusalRule::Action::kAllowPage) {
    types = "\"resourceTypes\":[\"main_frame\"],";
  } else if (documents) {
    types = "\"resourceTypes\":[\"sub_frame\"],";
  }
  json += "{\"id\":" + QByteArray::number(documents ? number + kDocumentRule : number) +
          ",\"priority\":" + QByteArray::number(priority) + ",\"action\":{\"type\":\"" +
          kActions[action] + "\"},\"condition\":{" + types;
  if (rule.pattern.empty()) {
    json += "\"urlFilter\":";
    AppendString(json, "|" + rule.urlPrefix);
  } else {
    json += "\"regexFilter\":";
    AppendString(json, rule.pattern);
  }
  json += ",\"requestDomains\":[";
  std::size_t start = 0;
  for (std::size_t end = rule.hosts.find('\n'); end != std::string::npos;
       start = end + 1, end = rule.hosts.find('\n', start)) {
    if (start > 0) json += ',';
    AppendString(json, std::string_view(rule.hosts).substr(start, end - start));
  }
  json += "]}}";
}

void RefusalGuard::AppendRules(QByteArray& json, const RefusalRule& rule, int number) {
  AppendRule(json, rule, number);
  if (rule.action == RefusalRule::Action::kAllowPage) return;
  json += ',';
  AppendRule(json, rule, number, true);
}

namespace {

// Writes text to path through a temporary file beside it, made 0600 whatever the umask, written,
// flushed and renamed over path: a failure (a full disk) leaves the old file whole and is thrown,
// named for what it is.
void WriteFile(const QString& path, const QByteArray& text) {
  const QByteArray target = QFile::encodeName(path);
  const std::string file = target.toStdString();
  const char* const what = "writing the browser's refusal rules";
  QByteArray temp = target + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw PathFailure::FromErrno(errno, what, file);
  const auto fail = [&](int err) {
    ::close(fd);
    ::unlink(temp.constData());
    throw PathFailure::FromErrno(err, what, file);
  };
  if (::fchmod(fd, 0600) != 0) fail(errno);
  for (qsizetype done = 0; done < text.size();) {
    const ssize_t n =
        ::write(fd, text.constData() + done, static_cast<std::size_t>(text.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    done += n;
  }
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    throw PathFailure::FromErrno(err, what, file);
  }
  if (::rename(temp.constData(), target.constData()) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    throw PathFailure::FromErrno(err, what, file);
  }
}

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

QString RefusalGuard::FolderIn(const QString& profileDir) {
  return profileDir + QStringLiteral("/refusal-guard");
}

void RefusalGuard::WriteExtension(const QString& folder, const std::vector<QByteArray>& rulesets,
                                  const QString& tag) {
  // The user's alone, as everything under the data root.
  const std::string path = QFile::encodeName(folder).toStdString();
  DataRoot::MakeFolders(path);
  DataRoot::KeepToUser(path);
  QString resources;
  for (std::size_t i = 0; i < rulesets.size(); ++i) {
    const QString name = QStringLiteral("r%1").arg(i);
    WriteFile(folder + QLatin1Char('/') + name + QStringLiteral(".json"), rulesets[i]);
    if (i > 0) resources += QLatin1Char(',');
    resources += QStringLiteral(R"({"id": "%1", "enabled": true, "path": "%1.json"})").arg(name);
  }
  // The manifest last: it names the rules, so an older one never vouches for newer rules.
  WriteFile(folder + QStringLiteral("/guard.js"), kWorker);
  WriteFile(folder + QStringLiteral("/manifest.json"),
            QString::fromLatin1(kManifest).arg(tag, resources).toUtf8());
}

void RefusalGuard::WriteExtension() {
  std::vector<QByteArray> rulesets(kRulesets, "[");
  QHash<int, std::uint64_t> written;
  std::uint64_t tag = 0;
  if (screening_ != nullptr) {
    for (const RefusalRule& rule : screening_->RefusalRules()) {
      const int number = Number(rule);
      written.insert(number, rule.digest);
      tag += (rule.digest ^ static_cast<std::uint64_t>(number)) * 0x9e3779b97f4a7c15ULL;
      QByteArray& ruleset = rulesets[static_cast<std::size_t>(Home(number))];
      if (ruleset.size() > 1) ruleset += ',';
      AppendRules(ruleset, rule, number);
    }
  }
  for (QByteArray& ruleset : rulesets) ruleset += ']';
  const QString name = QString::number(tag, 16);
  // Until the rulesets are written whole, none of them are the ones the worker goes by.
  written_.clear();
  tag_.clear();
  WriteExtension(folder_, rulesets, name);
  written_ = std::move(written);
  tag_ = name;
}

QString RefusalGuard::ExtensionId(const QString& folder) {
  // The browser names an extension it loads from a folder by the folder's real full path.
  const QFileInfo info(folder);
  const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
  const QByteArray hash =
      QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex();
  QString id;
  for (int i = 0; i < 32; ++i) {
    const char c = hash[i];
    id += QLatin1Char(static_cast<char>('a' + (c <= '9' ? c - '0' : c - 'a' + 10)));
  }
  return id;
}

RefusalGuard::RefusalGuard(CdpSession& session, ErrorReporter& reporter, const QString& folder,
                           int startMs)
    : cdp_(session), reporter_(reporter), folder_(folder), startMs_(startMs) {
  if (folder.isEmpty()) return;
  origin_ = QStringLiteral("chrome-extension://") + ExtensionId(folder) + QLatin1Char('/');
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
  if (!currentTimer_.isActive()) currentTimer_.start(kCurrentMs);
  if (!sending_) SendRules();
  if (IsCurrent()) RunWaitingForCurrent();  // nothing the browser holds had changed
}

bool RefusalGuard::IsCurrent() const {
  return !Refuses() || screening_ == nullptr || screening_->RefusalRulesVersion() == sentVersion_;
}

void RefusalGuard::RunWaitingForCurrent() {
  currentTimer_.stop();
  for (auto& go : std::exchange(waitingForCurrent_, {})) go();
}

void RefusalGuard::WhenInPlace(std::function<void()> then) {
  if (origin_.isEmpty() || IsInPlace()) {
    then();
    return;
  }
  waiting_ = std::move(then);
  waitingOn_ = cdp_.Connection();
  startTimer_.start(startMs_);
}

bool RefusalGuard::Attached(const QString& session, const QString& scriptUrl) {
  if (origin_.isEmpty() || !scriptUrl.startsWith(origin_)) return false;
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
  Changed();
  return true;
}

void RefusalGuard::Detached(const QString& session) {
  if (session != session_) return;
  session_.clear();
  ++round_;
  lost_ = false;
  synced_ = false;
  Changed();
}

void RefusalGuard::Crashed(const QString& session) {
  if (session.isEmpty() || session != session_) return;
  ++round_;
  lost_ = true;
  synced_ = false;
  sending_ = false;
  taking_ = false;
  wokenAt_.invalidate();
  lostSince_.invalidate();
  Changed();
  Wake();
}

void RefusalGuard::Reloaded(const QString& session) {
  if (session.isEmpty() || session != session_ || !lost_) return;
  cdp_.Command("Runtime.runIfWaitingForDebugger", {}, session_);
  // The browser kept the rules, but the worker is new: the first call sets them afresh.
  Attached(session_, origin_);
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

int RefusalGuard::Home(int number) {
  return (number >> 1) % kRulesets;
}

int RefusalGuard::Number(const RefusalRule& rule) {
  int& number = numbers_[QString::fromStdString(rule.name)];
  if (number == 0) {
    int& next = rule.action == RefusalRule::Action::kRefuse ? nextOdd_ : nextEven_;
    number = next;
    next += 2;
  }
  return number;
}

void RefusalGuard::SendRules() {
  const std::uint64_t version = screening_->RefusalRulesVersion();
  if ((synced_ && version == sentVersion_) || (failed_ && version == failedVersion_)) return;
  // A worker met for the first time holds the rulesets as written, nothing on top.
  const bool start = !synced_;
  const QHash<int, std::uint64_t> written = tag_.isEmpty() ? QHash<int, std::uint64_t>() : written_;
  const QSet<int> disabled = start ? QSet<int>() : disabled_;
  const QHash<int, std::uint64_t> added = start ? QHash<int, std::uint64_t>() : added_;
  const std::vector<RefusalRule> rules = screening_->RefusalRules();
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
    AppendRules(add, rule, number);
  }
  add += ']';
  QList<int> remove;
  for (auto it = added.cbegin(); it != added.cend(); ++it) {
    const auto held = nowAdded.constFind(it.key());
    if (held == nowAdded.cend() || held.value() != it.value()) {
      remove.append(it.key());
      remove.append(it.key() + kDocumentRule);  // none for a window's allowance: ignored
    }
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
        // [refused, documents of them]; a plain number from a worker of an older start.
        const QJsonArray counts = value.toArray();
        const int refused = value.isArray() ? counts.at(0).toInt() : value.toInt();
        const int documents = value.isArray() ? counts.at(1).toInt() : 0;
        if (refused > 0 && screening_ != nullptr) {
          screening_->RefusedByBrowser(refused, documents);
        }
      });
}

void RefusalGuard::Report(const QString& problem) {
  ReportFailure(
      reporter_, loc::kCdpRefusalRules,
      Failure(Failure::kInternalError,
              "The browser did not take the rules that refuse requests of blocked addresses: " +
                  problem.toStdString()));
}

}  // namespace gobbleroo
