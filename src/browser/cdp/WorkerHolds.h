#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "CdpMessage.h"
#include "browser/RequestScreening.h"

namespace gobbleroo {

// The worker's side of what the extension's rules hold for the user: it tells of each document
// held, takes the program's answers for the holding pages, and lets a refused page load once.
// It reaches the worker only through the call the guard gives it.
class WorkerHolds {
 public:
  // current: the worker that replied is still the one reached when the expression was sent.
  using Reply = std::function<void(const CdpMessage& reply, bool current)>;
  // Evaluates expression in the worker, its promise awaited and its value returned.
  using Evaluate = std::function<void(const QString& expression, Reply reply)>;

  // holdPage: the extension's holding page; empty when no extension is loaded.
  WorkerHolds(QString holdPage, Evaluate evaluate, std::function<void(const QString&)> report)
      : holdPage_(std::move(holdPage)),
        evaluate_(std::move(evaluate)),
        report_(std::move(report)) {}

  void SetScreening(RequestScreening* screening) { screening_ = screening; }

  // How long the worker waits to be told of the refusal of a page it is to let load once more.
  static constexpr int kRefusalToldMs = 2500;
  // See RefusalGuard::AllowOnce; the worker is reached.
  void AllowOnce(const QString& address, std::function<void(bool)> done);

  const QString& HoldPage() const { return holdPage_; }
  // Tells the holding pages of address the program's answer. Not ready: the worker does not hold
  // the rules yet, and the answer waits for Flush, as its holding pages wait too. taken runs once
  // the worker has the answer (it keeps it a while for a holding page that has not come yet).
  void Answer(const QString& address, bool load, bool ready, std::function<void()> taken = {});
  // The worker took the rules: the answers that waited go.
  void Flush();
  // What the rules held for the user, as the worker tells it: the address, whether it was a posted
  // form (refused) or a GET (on the holding page), of a page or a frame, and the address its window
  // showed then.
  struct Held {
    QString address;
    bool post = false;
    bool top = false;
    QString page;
  };
  static constexpr const char* kHeldBinding = "gobblerooHeld";
  void OnHeld(std::function<void(const Held&)> held) { held_ = std::move(held); }
  // A binding called; false when it is not the worker's.
  bool BindingCalled(const QJsonObject& params);
  // One held document as the worker tells it; each is told once, over every session it has.
  void TellHeld(const QJsonObject& held);

 private:
  QString holdPage_;
  Evaluate evaluate_;
  std::function<void(const QString&)> report_;
  RequestScreening* screening_ = nullptr;
  std::function<void(const Held&)> held_;
  QSet<QString> told_;  // what the worker told lately
  struct Waiting {
    QString address;
    bool load;
    std::function<void()> taken;
  };
  std::vector<Waiting> answers_;  // for the worker
};

}  // namespace gobbleroo
