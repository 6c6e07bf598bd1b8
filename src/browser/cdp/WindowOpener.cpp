/*
 * Gives each address a window of its own in two steps: a blank target is created first, and the
 * navigation follows once the window is watched and has a session. Addresses wait in toOpen_ until
 * SetReady(true), then in toNavigate_ under their target's id. The creation's reply and the
 * outside callers of GoToFirstAddress may come in either order, so both lead there.
 */
#include "WindowOpener.h"

#include <utility>

namespace gobbleroo {

void WindowOpener::Open(const QString& address) {
  if (!ready_) {
    toOpen_.append(address);
    return;
  }
  if (address.isEmpty()) {
    session_.Command("Target.createTarget", {{"url", QStringLiteral("about:blank")}});
    return;
  }
  session_.Command("Target.createTarget", {{"url", QStringLiteral("about:blank")}}, {},
                   [this, address](const CdpMessage& reply) {
                     const QString targetId =
                         reply.result.value(QLatin1String("targetId")).toString();
                     if (targetId.isEmpty()) return;
                     toNavigate_.insert(targetId, address);
                     if (const auto window = targets_.Page(targetId)) GoToFirstAddress(window);
                   });
}

void WindowOpener::SetReady(bool ready) {
  ready_ = ready;
  if (!ready_) return;
  // The list is emptied before the loop, so an Open that queues again does not change the list
  // being walked.
  const QStringList addresses = std::exchange(toOpen_, {});
  for (const QString& address : addresses) Open(address);
}

void WindowOpener::GoToFirstAddress(const std::shared_ptr<CdpWindow>& window) {
  const QString targetId = window->TargetId();
  if (!toNavigate_.contains(targetId)) return;
  // The entry stays in toNavigate_ here, so a call that comes too early leaves it for the next
  // one.
  window->SetFirstAddress(toNavigate_.value(targetId).toStdString());
  if (!window->IsWatched() || window->SessionId().isEmpty()) return;
  const QString address = toNavigate_.take(targetId);
  const auto go = [this, weak = std::weak_ptr<CdpWindow>(window), address,
                   connection = session_.Connection()] {
    // The window or the connection may have gone while the rules travelled.
    const auto alive = weak.lock();
    if (!alive || session_.Connection() != connection || alive->SessionId().isEmpty() ||
        targets_.Page(alive->TargetId()) != alive) {
      return;
    }
    session_.Command("Page.navigate", {{"url", address}}, alive->SessionId());
  };
  if (gate_) {
    gate_(go);
  } else {
    go();
  }
}

void WindowOpener::Disconnected() {
  ready_ = false;
  // toOpen_ is kept: its addresses were not sent yet and open at the next SetReady(true).
  toNavigate_.clear();
}

}  // namespace gobbleroo
