#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "CdpWindow.h"

namespace gobbleroo {

// The page targets the adapter knows, in the order they opened, and what leads to them: the
// sessions attached to them and the frames (at any depth, in any process) they hold.
class CdpTargets {
 public:
  // A handle for a new window: never reused.
  std::int64_t NextHandle() { return nextHandle_++; }
  // Lists a new window; it holds its own top frame.
  void Add(const std::shared_ptr<CdpWindow>& window);
  const std::vector<std::shared_ptr<CdpWindow>>& Windows() const { return windows_; }

  std::shared_ptr<CdpWindow> Page(const QString& targetId) const { return pages_.value(targetId); }
  std::shared_ptr<CdpWindow> PageOfSession(const QString& sessionId) const;
  std::shared_ptr<CdpWindow> PageOfFrame(const QString& frameId) const;

  // A window leaves in two steps, so that its closing is raised while it is still listed but no
  // longer found by its target: Unpage (false when window is not the one known by its target),
  // then Unlist, which also forgets its frames.
  bool Unpage(const std::shared_ptr<CdpWindow>& window);
  void Unlist(const std::shared_ptr<CdpWindow>& window);
  // Takes the newest window off the list (null: none left).
  std::shared_ptr<CdpWindow> TakeLast();

  void AddSession(const QString& sessionId, const QString& pageId);
  // The page the session was attached to (empty: none).
  QString TakeSession(const QString& sessionId) { return sessionPage_.take(sessionId); }
  void AddFrame(const QString& frameId, const QString& pageId) {
    framePage_.insert(frameId, pageId);
  }
  void RemoveFrame(const QString& frameId) { framePage_.remove(frameId); }
  // The connection ended: no session or frame leads anywhere.
  void ForgetSessionsAndFrames();

 private:
  std::int64_t nextHandle_ = 1;
  std::vector<std::shared_ptr<CdpWindow>> windows_;
  QHash<QString, std::shared_ptr<CdpWindow>> pages_;
  QHash<QString, QString> sessionPage_;  // session -> page target
  QHash<QString, QString> framePage_;    // frame -> page target
};

}  // namespace gobbleroo
