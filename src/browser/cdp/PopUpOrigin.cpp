/*
 * Finds a new window's opener, first from what PopUpPairing has recorded and, when that gives
 * none, from the origin inside a blob: address. That origin is matched against the pages of the
 * listed windows.
 */
#include "PopUpOrigin.h"

#include <QUrl>

namespace gobbleroo {

namespace {

QString OriginOf(const QUrl& url) {
  const QString scheme = url.scheme();
  if (url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    return {};
  }
  return url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                      QUrl::RemoveUserInfo) +
         QLatin1Char('/');
}

}  // namespace

bool PopUpOrigin::Pair(PopUpPairing& popUps, const CdpTargets& targets,
                       const std::shared_ptr<CdpWindow>& window, const QString& address,
                       const QString& browserOpenerId) {
  const auto opener = targets.Page(browserOpenerId);
  const bool seenAsking =
      popUps.Pair(window, address, browserOpenerId, opener ? opener->PageAddress() : std::string());
  // An opener is known, so the blob: address is not consulted.
  if (!popUps.OpenerOf(window->TargetId()).isEmpty()) return seenAsking;
  // Nothing of its own announces a blob: page (it is asked of no server): decided now, on the
  // origin that made it.
  const QString maker = MakerOf(address);
  const auto made = maker.isEmpty() ? nullptr : ShowingOrigin(targets, maker);
  if (!made) return false;
  popUps.PairWith(window, made->TargetId(), maker.toStdString());
  return true;
}

QString PopUpOrigin::MakerOf(const QString& address) {
  const QUrl url(address);
  if (url.scheme() != QLatin1String("blob")) return {};
  return OriginOf(QUrl(url.path(QUrl::FullyEncoded)));
}

std::shared_ptr<CdpWindow> PopUpOrigin::ShowingOrigin(const CdpTargets& targets,
                                                      const QString& origin) {
  const auto& windows = targets.Windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const QUrl page(QString::fromStdString((*it)->PageAddress()));
    // Both sides have passed through OriginOf, so they end in the same slash.
    if (OriginOf(page).compare(origin, Qt::CaseInsensitive) == 0) return *it;
  }
  return nullptr;
}

}  // namespace gobbleroo
