#include "RefusalGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>
#include <string_view>
#include <utility>

#include "browser/BrowserLocation.h"
#include "core/Failure.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

constexpr char kManifest[] = R"({
  "manifest_version": 3,
  "name": "Gobbleroo refusal guard",
  "version": "1",
  "permissions": ["declarativeNetRequest", "declarativeNetRequestFeedback"],
  "background": {"service_worker": "guard.js"}
}
)";

// Odd rule numbers refuse; what they refused is counted until the program takes the count.
constexpr char kWorker[] =
    R"(// Rules written by Gobbleroo over its debugging connection to this worker.
const rules = chrome.declarativeNetRequest;
let refused = 0;
rules.onRuleMatchedDebug.addListener((match) => {
  if (match.rule.rulesetId === '_dynamic' && match.rule.ruleId % 2 === 1) ++refused;
});
self.gobbleroo = {
  async replace(add) {
    const old = await rules.getDynamicRules();
    await rules.updateDynamicRules({removeRuleIds: old.map((r) => r.id), addRules: add});
    return 'ok';
  },
  async update(remove, add) {
    await rules.updateDynamicRules({removeRuleIds: remove, addRules: add});
    return 'ok';
  },
  takeRefused() {
    const n = refused;
    refused = 0;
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

void AppendRule(QByteArray& json, const RefusalRule& rule, int number) {
  static const char* const kActions[] = {"block", "allow", "allowAllRequests"};
  const int action = static_cast<int>(rule.action);
  json += "{\"id\":" + QByteArray::number(number) +
          ",\"priority\":" + QByteArray::number(action + 1) + ",\"action\":{\"type\":\"" +
          kActions[action] + "\"},\"condition\":{" +
          (rule.action == RefusalRule::Action::kAllowPage
               ? "\"resourceTypes\":[\"main_frame\"],"
               : "\"excludedResourceTypes\":[\"main_frame\",\"sub_frame\"],");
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

bool WriteFile(const QString& path, const char* text, QString& problem) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 || !file.commit()) {
    problem = path + QStringLiteral(": ") + file.errorString();
    return false;
  }
  return true;
}

}  // namespace

QString RefusalGuard::FolderIn(const QString& profileDir) {
  return profileDir + QStringLiteral("/refusal-guard");
}

bool RefusalGuard::WriteExtension(const QString& folder, QString& problem) {
  if (!QDir().mkpath(folder)) {
    problem = folder + QStringLiteral(": cannot be made");
    return false;
  }
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return WriteFile(folder + QStringLiteral("/manifest.json"), kManifest, problem) &&
         WriteFile(folder + QStringLiteral("/guard.js"), kWorker, problem);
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
    : cdp_(session), reporter_(reporter), startMs_(startMs) {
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
  sent_.clear();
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
  synced_ = false;
  Changed();
}

void RefusalGuard::Check() {
  if (!cdp_.IsOpen() && !session_.isEmpty()) {
    session_.clear();
    Changed();
  }
  if (session_.isEmpty() || screening_ == nullptr) return;
  TakeRefusals();
  if (!sending_) SendRules();
  if (!waitingForCurrent_.empty() && IsCurrent()) RunWaitingForCurrent();
}

void RefusalGuard::SendRules() {
  const std::uint64_t version = screening_->RefusalRulesVersion();
  if ((synced_ && version == sentVersion_) || (failed_ && version == failedVersion_)) return;
  QHash<int, std::uint64_t> now;
  QByteArray add = "[";
  for (const RefusalRule& rule : screening_->RefusalRules()) {
    const QString name = QString::fromStdString(rule.name);
    int& number = numbers_[name];
    if (number == 0) {
      int& next = rule.action == RefusalRule::Action::kRefuse ? nextOdd_ : nextEven_;
      number = next;
      next += 2;
    }
    now.insert(number, rule.digest);
    if (synced_ && sent_.contains(number) && sent_.value(number) == rule.digest) continue;
    if (add.size() > 1) add += ',';
    AppendRule(add, rule, number);
  }
  add += ']';
  QByteArray remove = "[";
  for (auto it = sent_.cbegin(); it != sent_.cend(); ++it) {
    if (now.contains(it.key()) && now.value(it.key()) == it.value()) continue;
    if (remove.size() > 1) remove += ',';
    remove += QByteArray::number(it.key());
  }
  remove += ']';
  if (synced_ && add == "[]" && remove == "[]") {
    sent_ = now;
    sentVersion_ = version;
    return;
  }
  // Until its script has run (it waited for the debugger), the worker has no helper yet.
  const QByteArray call =
      synced_ ? "gobbleroo.update(" + remove + "," + add + ")" : "gobbleroo.replace(" + add + ")";
  const QByteArray expression = "self.gobbleroo ? " + call + " : 'not ready'";
  sending_ = true;
  const QString session = session_;
  cdp_.Command("Runtime.evaluate",
               {{"expression", QString::fromLatin1(expression)},
                {"awaitPromise", true},
                {"returnByValue", true}},
               session, [this, session, version, now](const CdpMessage& reply) {
                 if (session != session_) return;
                 sending_ = false;
                 const QJsonObject result = reply.result.value(QLatin1String("result")).toObject();
                 const QString value = result.value(QLatin1String("value")).toString();
                 if (!reply.failed && value == QLatin1String("ok")) {
                   sent_ = now;
                   sentVersion_ = version;
                   synced_ = true;
                   failed_ = false;
                   // The rules' text would stay in the worker's heap (some 25 MiB with full
                   // lists): an idle worker seldom collects it by itself.
                   cdp_.Command("HeapProfiler.collectGarbage", {}, session_);
                   if (waiting_ && cdp_.Connection() == waitingOn_) std::exchange(waiting_, {})();
                 } else if (value != QLatin1String("not ready")) {
                   failed_ = true;
                   failedVersion_ = version;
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
  // Nothing waits for rules the browser no longer goes by.
  if (!Refuses() && !waitingForCurrent_.empty()) RunWaitingForCurrent();
  if (Refuses() == refused_) return;
  refused_ = Refuses();
  if (changed_) changed_();
}

void RefusalGuard::TakeRefusals() {
  if (taking_) return;
  taking_ = true;
  const QString session = session_;
  cdp_.Command("Runtime.evaluate",
               {{"expression", QStringLiteral("self.gobbleroo ? gobbleroo.takeRefused() : 0")},
                {"returnByValue", true}},
               session, [this, session](const CdpMessage& reply) {
                 if (session != session_) return;
                 taking_ = false;
                 const int refused = reply.result.value(QLatin1String("result"))
                                         .toObject()
                                         .value(QLatin1String("value"))
                                         .toInt();
                 if (refused > 0 && screening_ != nullptr) screening_->RefusedByBrowser(refused);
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
