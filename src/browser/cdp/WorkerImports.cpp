#include "WorkerImports.h"

#include <QUrl>

#include "browser/BrowserLocation.h"
#include "core/Failure.h"
#include "core/ReportError.h"

namespace gobbleroo {

WorkerImports::WorkerImports(CdpSession& session, CdpTargets& targets, ErrorReporter& reporter)
    : session_(session), targets_(targets), reporter_(reporter) {
  timer_.setInterval(kRecheckMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Recheck(); });
}

void WorkerImports::Attached(const QString& session, const QString& scriptUrl) {
  if (session.isEmpty() || scriptUrl.isEmpty()) return;
  workerOfSession_.insert(session, scriptUrl);
  scripts_[scriptUrl].insert(scriptUrl);
  timer_.start();
}

void WorkerImports::LetThrough(const QString& session, const QString& resourceType,
                               const QString& url) {
  const auto worker = workerOfSession_.constFind(session);
  if (worker == workerOfSession_.constEnd() || resourceType != QLatin1String("Script")) return;
  scripts_[*worker].insert(url);
}

QString WorkerImports::SessionFor(const QString& worker) const {
  for (const auto& window : targets_.Windows()) {
    if (!window->SessionId().isEmpty()) return window->SessionId();
  }
  return workerOfSession_.key(worker);
}

void WorkerImports::Recheck() {
  if (screening_ == nullptr) return;
  for (auto it = scripts_.begin(); it != scripts_.end();) {
    const QString worker = it->first;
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
        SessionFor(worker), [this, origin](const CdpMessage& reply) {
          if (!reply.failed) return;
          Trap(reporter_, loc::kCdpMessage, [&] {
            throw Failure(Failure::kInternalError,
                          "The service workers of " + origin.toStdString() +
                              " could not be removed: " + reply.errorMessage.toStdString());
          });
        });
    it = scripts_.erase(it);
  }
  if (scripts_.empty()) timer_.stop();
}

}  // namespace gobbleroo
