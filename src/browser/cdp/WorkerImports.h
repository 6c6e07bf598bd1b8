#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>
#include <map>

#include "CdpSession.h"
#include "CdpTargets.h"
#include "browser/RequestScreening.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// The scripts each service worker took when it was installed: its own and the ones it imported.
// The browser checks them for updates by itself, out of the request interception's sight, so once
// one of them would be refused, the worker's origin loses its service workers: the check then
// never runs, and the site installs them again through the interception. The scripts are screened
// again every second while there are any. They are kept in a record file (a line "worker TAB
// script" each), so that workers installed in an earlier run are known too.
class WorkerImports {
 public:
  static constexpr int kRecheckMs = 1000;

  // record: the record file (empty: none kept). Its failures are reported, and the workers stay
  // known for this run.
  WorkerImports(CdpSession& session, CdpTargets& targets, ErrorReporter& reporter,
                QString record = {});

  void SetScreening(RequestScreening* screening) { screening_ = screening; }
  // A service worker's target attached under session; scriptUrl is its own script.
  void Attached(const QString& session, const QString& scriptUrl);
  // A request of session was let through: the script a worker takes is remembered.
  void LetThrough(const QString& session, const QString& resourceType, const QString& url);
  // Screens every remembered script again; the workers of each origin where one is refused now
  // are removed from the browser and forgotten. Also run when a page attaches, before it runs:
  // workers known from the record go before any page can wake them.
  void Recheck();
  // Workers whose scripts are remembered.
  int Workers() const { return static_cast<int>(scripts_.size()); }

 private:
  // Where the removal is sent: a page's session (the browser's own cannot reach the storage),
  // else the worker's last one; empty when there is none.
  QString SessionFor(const QString& worker) const;
  // Remembers that worker took script; a new pair goes onto the record.
  void Remember(const QString& worker, const QString& script);
  void LoadRecord();
  void WriteRecord();
  void ReportRecord(const char* what, const QString& problem);

  CdpSession& session_;
  CdpTargets& targets_;
  ErrorReporter& reporter_;
  QString record_;
  RequestScreening* screening_ = nullptr;
  QHash<QString, QString> workerOfSession_;
  // Worker script -> the scripts it took.
  std::map<QString, QSet<QString>> scripts_;
  QTimer timer_;
};

}  // namespace gobbleroo
