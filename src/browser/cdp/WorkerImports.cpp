/*
 * Remembers which scripts every service worker took and has the browser drop the workers of an
 * origin once one of those scripts would be refused. Attached ties a session to its worker,
 * LetThrough adds the scripts that session loads, and Recheck screens them all from a timer. New
 * pairs are appended to the record file as they come, while a removal rewrites it whole. Memory is
 * updated before the file, so a failed write costs only what a later run would know.
 */
#include "WorkerImports.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include "browser/BrowserLocation.h"
#include "core/Failure.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

constexpr QFileDevice::Permissions kUserOnly = QFile::ReadOwner | QFile::WriteOwner;

}  // namespace

WorkerImports::WorkerImports(CdpSession& session, CdpTargets& targets, ErrorReporter& reporter,
                             QString record)
    : session_(session), targets_(targets), reporter_(reporter), record_(std::move(record)) {
  timer_.setInterval(kRecheckMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Recheck(); });
  LoadRecord();
  // With nothing on the record there is nothing to screen, and Attached starts the timer later.
  if (!scripts_.empty()) timer_.start();
}

void WorkerImports::ReportRecord(const char* what, const QString& problem) {
  ReportFailure(reporter_, loc::kCdpProfile,
                Failure(Failure::kInternalError,
                        std::string("The record of service worker scripts ") + what + " " +
                            record_.toStdString() + ": " + problem.toStdString()));
}

void WorkerImports::LoadRecord() {
  // A record that does not exist yet is no failure; the first Remember creates it.
  if (record_.isEmpty() || !QFile::exists(record_)) return;
  QFile file(record_);
  if (!file.open(QIODevice::ReadOnly)) {
    ReportRecord("cannot be read:", file.errorString());
    return;
  }
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    const int tab = line.indexOf(QLatin1Char('\t'));
    // Trimming has already taken off an outer tab, so a line lacking one of its two halves has no
    // tab left, indexOf gives -1 and the line is skipped.
    if (tab <= 0 || tab == line.size() - 1) continue;
    scripts_[line.left(tab)].insert(line.mid(tab + 1));
  }
}

void WorkerImports::Remember(const QString& worker, const QString& script) {
  QSet<QString>& scripts = scripts_[worker];
  // A known pair returns here, so the same pair is not appended again each time the worker loads
  // the script.
  if (scripts.contains(script)) return;
  scripts.insert(script);
  // A tab or line end would break the line; the browser's addresses have none.
  const QString line = worker + QLatin1Char('\t') + script;
  if (record_.isEmpty() || line.count(QLatin1Char('\t')) != 1 || line.contains(QLatin1Char('\n'))) {
    return;
  }
  QFile file(record_);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    ReportRecord("cannot be written:", file.errorString());
    return;
  }
  file.setPermissions(kUserOnly);
  const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
  if (file.write(bytes) != bytes.size()) ReportRecord("cannot be written:", file.errorString());
}

void WorkerImports::WriteRecord() {
  if (record_.isEmpty()) return;
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves
  // the former record whole.
  QSaveFile file(record_);
  if (!file.open(QIODevice::WriteOnly)) {
    ReportRecord("cannot be written:", file.errorString());
    return;
  }
  file.setPermissions(kUserOnly);
  for (const auto& [worker, scripts] : scripts_) {
    for (const QString& script : scripts) {
      file.write((worker + QLatin1Char('\t') + script + QLatin1Char('\n')).toUtf8());
    }
  }
  if (!file.commit()) ReportRecord("cannot be written:", file.errorString());
}

void WorkerImports::Attached(const QString& session, const QString& scriptUrl) {
  if (session.isEmpty() || scriptUrl.isEmpty()) return;
  workerOfSession_.insert(session, scriptUrl);
  // The worker's own script counts as one it took, so a worker without imports is screened as
  // well.
  Remember(scriptUrl, scriptUrl);
  timer_.start();
}

void WorkerImports::LetThrough(const QString& session, const QString& resourceType,
                               const QString& url) {
  const auto worker = workerOfSession_.constFind(session);
  // Sessions that Attached did not name, such as a page's, are passed over, so a page's scripts do
  // not end up in a worker's set.
  if (worker == workerOfSession_.constEnd() || resourceType != QLatin1String("Script")) return;
  Remember(*worker, url);
}

QString WorkerImports::SessionFor(const QString& worker) const {
  for (const auto& window : targets_.Windows()) {
    if (!window->SessionId().isEmpty()) return window->SessionId();
  }
  // QHash::key searches by value and gives an empty string when no session belongs to the worker;
  // Recheck then keeps the entry.
  return workerOfSession_.key(worker);
}

void WorkerImports::Recheck() {
  if (screening_ == nullptr) return;
  bool changed = false;
  // The loop advances by hand because erase already gives the next entry. worker is a copy, so it
  // does not depend on the entry that is erased.
  for (auto it = scripts_.begin(); it != scripts_.end();) {
    const QString worker = it->first;
    // Nothing can take the removal yet (no page is open): asked again at the next check.
    const QString target = SessionFor(worker);
    if (target.isEmpty()) {
      ++it;
      continue;
    }
    bool refused = false;
    for (const QString& script : it->second) {
      if (screening_->Refuses(script.toStdString(), worker.toStdString())) {
        refused = true;
        break;
      }
    }
    if (!refused) {
      ++it;
      continue;
    }
    const QString origin = QUrl(worker)
                               .adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                         QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                               .toString();
    session_.Command(
        "Storage.clearDataForOrigin", {{"origin", origin}, {"storageTypes", "service_workers"}},
        target, [this, origin](const CdpMessage& reply) {
          if (!reply.failed) return;
          ReportFailure(reporter_, loc::kCdpMessage,
                        Failure(Failure::kInternalError,
                                "The service workers of " + origin.toStdString() +
                                    " could not be removed: " + reply.errorMessage.toStdString()));
        });
    // The entry goes as soon as the command is sent; the reply comes later and serves to report a
    // failure.
    it = scripts_.erase(it);
    changed = true;
  }
  // An append cannot take lines out, so the file is written anew, once for all the entries removed
  // in this pass.
  if (changed) WriteRecord();
  if (scripts_.empty()) timer_.stop();
}

}  // namespace gobbleroo
