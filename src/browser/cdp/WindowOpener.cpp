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
  const QStringList addresses = std::exchange(toOpen_, {});
  for (const QString& address : addresses) Open(address);
}

void WindowOpener::GoToFirstAddress(const std::shared_ptr<CdpWindow>& window) {
  const QString targetId = window->TargetId();
  if (!toNavigate_.contains(targetId)) return;
  window->SetFirstAddress(toNavigate_.value(targetId).toStdString());
  if (!window->IsWatched() || window->SessionId().isEmpty()) return;
  session_.Command("Page.navigate", {{"url", toNavigate_.take(targetId)}}, window->SessionId());
}

void WindowOpener::Disconnected() {
  ready_ = false;
  toNavigate_.clear();
}

}  // namespace gobbleroo
