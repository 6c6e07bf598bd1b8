/*
 * Stores the attachment message of a held target until Release takes it.
 */
#include "AttachHold.h"

namespace gobbleroo {

bool AttachHold::Keep(const CdpMessage& attached) {
  const QJsonObject info = attached.params.value(QLatin1String("targetInfo")).toObject();
  const auto it = held_.find(info.value(QLatin1String("targetId")).toString());
  // Only the first message per hold is kept; a later one returns false.
  if (it == held_.end() || it->has_value()) return false;
  *it = attached;
  return true;
}

}  // namespace gobbleroo
