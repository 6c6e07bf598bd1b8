/*
 * Keeps the ordered window list and the lookups that lead to it. Sessions and frames map to a
 * page's target id, and a second lookup turns that id into the window, so an entry whose page has
 * left simply finds null.
 */
#include "CdpTargets.h"

#include <algorithm>

namespace gobbleroo {

void CdpTargets::Add(const std::shared_ptr<CdpWindow>& window) {
  const QString& id = window->TargetId();
  windows_.push_back(window);
  pages_.insert(id, window);
  framePage_.insert(id, id);
}

std::shared_ptr<CdpWindow> CdpTargets::PageOfSession(const QString& sessionId) const {
  if (sessionId.isEmpty()) return nullptr;
  return pages_.value(sessionPage_.value(sessionId));
}

std::shared_ptr<CdpWindow> CdpTargets::PageOfFrame(const QString& frameId) const {
  return pages_.value(framePage_.value(frameId));
}

bool CdpTargets::Unpage(const std::shared_ptr<CdpWindow>& window) {
  const QString& id = window->TargetId();
  // Compares the window itself, not just its id, so a repeated removal returns false.
  if (pages_.value(id) != window) return false;
  pages_.remove(id);
  return true;
}

void CdpTargets::Unlist(const std::shared_ptr<CdpWindow>& window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  const QString& id = window->TargetId();
  // erase returns the next entry, so the loop advances itself only past entries it keeps.
  for (auto it = framePage_.begin(); it != framePage_.end();) {
    it = it.value() == id ? framePage_.erase(it) : std::next(it);
  }
}

std::shared_ptr<CdpWindow> CdpTargets::TakeLast() {
  if (windows_.empty()) return nullptr;
  std::shared_ptr<CdpWindow> window = windows_.back();
  windows_.pop_back();
  // Frame entries stay behind here, but they lead to no window once the page is removed.
  pages_.remove(window->TargetId());
  return window;
}

void CdpTargets::AddSession(const QString& sessionId, const QString& pageId) {
  sessionPage_.insert(sessionId, pageId);
}

void CdpTargets::ForgetSessionsAndFrames() {
  sessionPage_.clear();
  framePage_.clear();
}

}  // namespace gobbleroo
