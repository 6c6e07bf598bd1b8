#include "PopUpPairing.h"

#include <algorithm>

namespace gobbleroo {

namespace {

void Remember(std::deque<QString>& asked, const QString& address) {
  asked.push_back(address);
  if (asked.size() > PopUpPairing::kMaxAsked) asked.pop_front();
}

}  // namespace

void PopUpPairing::WindowAsked(const QString& openerId, const QString& address) {
  Remember(windowOpens_[openerId], address);
}

void PopUpPairing::ClickAsked(const QString& pageId, const QString& address) {
  Remember(clickOpens_[pageId], address);
}

QString PopUpPairing::Pair(const std::shared_ptr<CdpWindow>& window, const QString& address,
                           const QString& browserOpenerId) {
  const QString clickOpener = TakeClickOpener(address);
  const QString openerId = browserOpenerId.isEmpty() ? clickOpener : browserOpenerId;
  if (!openerId.isEmpty()) {
    popUps_.insert(window->TargetId(), PopUp{window, openerId});
  }
  QString asked;
  if (auto opens = windowOpens_.find(browserOpenerId);
      opens != windowOpens_.end() && !opens->empty()) {
    asked = opens->front();
    opens->pop_front();
  }
  return asked;
}

QString PopUpPairing::TakeClickOpener(const QString& address) {
  if (address.isEmpty()) return {};
  for (auto it = clickOpens_.begin(); it != clickOpens_.end(); ++it) {
    auto& asked = it.value();
    const auto found = std::find(asked.begin(), asked.end(), address);
    if (found != asked.end()) {
      asked.erase(found);
      return it.key();
    }
  }
  return {};
}

QString PopUpPairing::OpenerOf(const QString& targetId) const {
  const auto it = popUps_.find(targetId);
  return it == popUps_.end() ? QString() : it->openerId;
}

bool PopUpPairing::Undecided(const QString& targetId) const {
  const auto it = popUps_.find(targetId);
  return it != popUps_.end() && !it->decided;
}

void PopUpPairing::MarkDecided(const QString& targetId) {
  if (const auto it = popUps_.find(targetId); it != popUps_.end()) it->decided = true;
}

void PopUpPairing::SetEaten(const QString& targetId, bool eaten) {
  if (const auto it = popUps_.find(targetId); it != popUps_.end()) it->eaten = eaten;
}

bool PopUpPairing::IsEaten(const QString& targetId) const {
  const auto it = popUps_.find(targetId);
  return it != popUps_.end() && it->eaten;
}

bool PopUpPairing::Gone(const PopUp& popUp) {
  const auto window = popUp.window.lock();
  return !window || window->IsGone();
}

bool PopUpPairing::AwaitsPopUps(const QString& openerId) const {
  return std::any_of(popUps_.begin(), popUps_.end(), [&](const PopUp& p) {
    return p.openerId == openerId && !p.decided && !Gone(p);
  });
}

void PopUpPairing::Forget(const QString& targetId) {
  popUps_.remove(targetId);
  windowOpens_.remove(targetId);
  clickOpens_.remove(targetId);
}

}  // namespace gobbleroo
