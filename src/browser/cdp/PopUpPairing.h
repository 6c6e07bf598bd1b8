#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <deque>
#include <memory>
#include <string>

#include "CdpWindow.h"

namespace gobbleroo {

// Pairs each new window with the window that opened it, and keeps what is known of each such
// pop-up: the address its opener showed when it asked for it, whether it has been decided, and
// whether it was eaten. A pop-up is named by its target; its opener is the one the browser names,
// or else the page whose modifier click asked for its address.
class PopUpPairing {
 public:
  // How many addresses a window may have asked for whose windows never came.
  static constexpr std::size_t kMaxAsked = 64;

  // opener, showing openerLocation, asked for address in a new window (window.open and the like).
  void WindowAsked(const QString& openerId, const QString& address,
                   const std::string& openerLocation);
  // page, showing pageLocation, asked for address in a new tab or window by a modifier or middle
  // click.
  void ClickAsked(const QString& pageId, const QString& address, const std::string& pageLocation);
  // A new window at address: pairs it with its opener (when it has one) and with what the opener
  // showed when it asked for it, or else with openerNow, what browserOpenerId shows now. True when
  // its opener was seen asking for it: it can be decided at once.
  bool Pair(const std::shared_ptr<CdpWindow>& window, const QString& address,
            const QString& browserOpenerId, const std::string& openerNow);
  // A new window that the browser and the pages did not pair was opened by openerId, found
  // otherwise, showing openerLocation: it can be decided at once.
  void PairWith(const std::shared_ptr<CdpWindow>& window, const QString& openerId,
                const std::string& openerLocation);

  // The pop-up's first page request, for address, with its headers. Where its opener was not seen
  // asking for it, the opener may have moved on by the time the window appeared; the request's
  // Referer names the document that asked (absent when that page sends none), and is taken
  // instead.
  void FirstRequest(const QString& targetId, const QString& address, const QJsonObject& headers);

  // The page the pop-up targetId was opened for, as far as it is known (empty: not known).
  QString AddressOf(const QString& targetId) const;
  // The window that opened targetId (empty: it is no pop-up).
  QString OpenerOf(const QString& targetId) const;
  // What that window showed when it asked for targetId (empty: not known).
  std::string OpenerLocation(const QString& targetId) const;
  // A pop-up not decided yet.
  bool Undecided(const QString& targetId) const;
  void MarkDecided(const QString& targetId);
  void SetEaten(const QString& targetId, bool eaten);
  bool IsEaten(const QString& targetId) const;
  // openerId opened a pop-up that was eaten (forgotten with openerId).
  bool OpenedEaten(const QString& openerId) const { return eatenOpeners_.contains(openerId); }
  // Pop-ups of opener that are not decided yet (gone ones do not count).
  bool AwaitsPopUps(const QString& openerId) const;

  // The window left the list: its own pairing and the addresses it asked for go.
  void Forget(const QString& targetId);
  // The connection ended: no window it asked for will come.
  void Disconnected() { windowOpens_.clear(); }

 private:
  struct PopUp {
    std::weak_ptr<CdpWindow> window;
    QString openerId;
    std::string openerLocation;
    QString address;
    bool seenAsking = false;
    bool decided = false;
    bool eaten = false;
  };
  // A window a page asked for, and what the page showed then.
  struct Asked {
    QString address;
    std::string location;
  };
  // The page that asked for address by a click (empty: none), and what it showed then; each click
  // pairs one window.
  QString TakeClickOpener(const QString& address, std::string& location);
  static bool Gone(const PopUp& popUp);

  QHash<QString, PopUp> popUps_;                   // pop-up target -> its pairing
  QHash<QString, std::deque<Asked>> windowOpens_;  // opener page -> windows it asked for
  QHash<QString, std::deque<Asked>> clickOpens_;   // page -> addresses clicked into new tabs
  QSet<QString> eatenOpeners_;                     // pages that opened an eaten pop-up
};

}  // namespace gobbleroo
