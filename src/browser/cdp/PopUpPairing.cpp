/*
 * Keeps two ledgers of requests, one for windows asked for by script and one for addresses clicked
 * into new tabs, and matches each new window against them. Pair() uses up the matching entry and
 * stores a record under the new window's target; FirstRequest() may then correct that record, and
 * the remaining methods read or mark it. Requests must therefore be noted before the window they
 * lead to is paired. Lookups of a target without a record give an empty or false answer, and
 * Forget() drops what is stored under a target.
 */
#include "PopUpPairing.h"

#include <algorithm>

namespace gobbleroo {

namespace {

// Asked is private to PopUpPairing, so this free function cannot name it and lets the compiler
// deduce it from the deque.
template <typename Asked>
void Remember(std::deque<Asked>& asked, Asked window) {
  asked.push_back(std::move(window));
  // The cap bounds requests whose windows never came: with 64 held, a 65th is added and the oldest
  // is dropped.
  if (asked.size() > PopUpPairing::kMaxAsked) asked.pop_front();
}

}  // namespace

void PopUpPairing::WindowAsked(const QString& openerId, const QString& address,
                               const std::string& openerLocation) {
  Remember(windowOpens_[openerId], Asked{address, openerLocation});
}

void PopUpPairing::ClickAsked(const QString& pageId, const QString& address,
                              const std::string& pageLocation) {
  Remember(clickOpens_[pageId], Asked{address, pageLocation});
}

bool PopUpPairing::Pair(const std::shared_ptr<CdpWindow>& window, const QString& address,
                        const QString& browserOpenerId, const std::string& openerNow) {
  std::string location;
  QString asked = address;
  // This runs even when the browser names an opener, so a click for the same address is used up by
  // this window and cannot be paired with a later one.
  const QString clickOpener = TakeClickOpener(address, location);
  bool seenAsking = !clickOpener.isEmpty() && browserOpenerId.isEmpty();
  // The click's location belongs to the page that clicked, which need not be the opener the
  // browser names, so it is dropped here.
  if (!seenAsking) location.clear();
  if (auto opens = windowOpens_.find(browserOpenerId);
      !browserOpenerId.isEmpty() && opens != windowOpens_.end() && !opens->empty()) {
    // Script requests are taken oldest first without comparing addresses; the address that was
    // asked for then replaces the reported one in the record.
    location = opens->front().location;
    asked = opens->front().address;
    opens->pop_front();
    seenAsking = true;
  }
  // An opener that does not say it asked (it does not while it leaves its page) has not moved on
  // yet: what it shows now is what it showed then.
  if (location.empty()) location = openerNow;
  const QString openerId = browserOpenerId.isEmpty() ? clickOpener : browserOpenerId;
  // Without an opener the window gets no record, so later queries treat it as no pop-up.
  if (openerId.isEmpty()) return false;
  popUps_.insert(window->TargetId(), PopUp{window, openerId, location, asked, seenAsking});
  return seenAsking;
}

// The address stays empty until FirstRequest() fills it in. Because seenAsking is true, a Referer
// will not replace the given openerLocation.
void PopUpPairing::PairWith(const std::shared_ptr<CdpWindow>& window, const QString& openerId,
                            const std::string& openerLocation) {
  popUps_.insert(window->TargetId(), PopUp{window, openerId, openerLocation, {}, true});
}

void PopUpPairing::FirstRequest(const QString& targetId, const QString& address,
                                const QJsonObject& headers) {
  const auto it = popUps_.find(targetId);
  if (it == popUps_.end()) return;
  // The requested address replaces the one from pairing in either case; only the opener's location
  // depends on seenAsking.
  it->address = address;
  if (it->seenAsking) return;
  for (auto header = headers.begin(); header != headers.end(); ++header) {
    const QString referrer = header.value().toString();
    // HTTP header names ignore case, so "referer" matches too. An empty value is passed over,
    // which leaves the location chosen at pairing.
    if (header.key().compare(QLatin1String("Referer"), Qt::CaseInsensitive) == 0 &&
        !referrer.isEmpty()) {
      it->openerLocation = referrer.toStdString();
      return;
    }
  }
}

QString PopUpPairing::TakeClickOpener(const QString& address, std::string& location) {
  if (address.isEmpty()) return {};
  // The address must match exactly. If several pages clicked the same address, the hash's
  // unspecified order decides which page is found; within one page the oldest click goes first.
  for (auto it = clickOpens_.begin(); it != clickOpens_.end(); ++it) {
    auto& asked = it.value();
    const auto found = std::find_if(asked.begin(), asked.end(),
                                    [&](const Asked& a) { return a.address == address; });
    if (found != asked.end()) {
      location = found->location;
      asked.erase(found);
      return it.key();
    }
  }
  return {};
}

QString PopUpPairing::AddressOf(const QString& targetId) const {
  const auto it = popUps_.constFind(targetId);
  return it == popUps_.cend() ? QString() : it->address;
}

QString PopUpPairing::OpenerOf(const QString& targetId) const {
  const auto it = popUps_.find(targetId);
  return it == popUps_.end() ? QString() : it->openerId;
}

std::string PopUpPairing::OpenerLocation(const QString& targetId) const {
  const auto it = popUps_.find(targetId);
  return it == popUps_.end() ? std::string() : it->openerLocation;
}

bool PopUpPairing::Undecided(const QString& targetId) const {
  const auto it = popUps_.find(targetId);
  return it != popUps_.end() && !it->decided;
}

void PopUpPairing::MarkDecided(const QString& targetId) {
  if (const auto it = popUps_.find(targetId); it != popUps_.end()) it->decided = true;
}

void PopUpPairing::SetEaten(const QString& targetId, bool eaten) {
  const auto it = popUps_.find(targetId);
  if (it == popUps_.end()) return;
  it->eaten = eaten;
  // The opener is remembered apart from the record, so OpenedEaten() still holds after the pop-up
  // itself is forgotten. A later call with false does not take this mark back.
  if (eaten) eatenOpeners_.insert(it->openerId);
}

bool PopUpPairing::IsEaten(const QString& targetId) const {
  const auto it = popUps_.find(targetId);
  return it != popUps_.end() && it->eaten;
}

// The weak pointer keeps no window alive: a destroyed window counts as gone, as does one that
// still exists but reports IsGone().
bool PopUpPairing::Gone(const PopUp& popUp) {
  const auto window = popUp.window.lock();
  return !window || window->IsGone();
}

bool PopUpPairing::AwaitsPopUps(const QString& openerId) const {
  return std::any_of(popUps_.begin(), popUps_.end(), [&](const PopUp& p) {
    return p.openerId == openerId && !p.decided && !Gone(p);
  });
}

// Records of pop-ups this window opened are stored under their own targets and stay until those
// are forgotten.
void PopUpPairing::Forget(const QString& targetId) {
  popUps_.remove(targetId);
  windowOpens_.remove(targetId);
  clickOpens_.remove(targetId);
  eatenOpeners_.remove(targetId);
}

}  // namespace gobbleroo
