#pragma once

#include <sys/types.h>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/DataRootLock.h"
#include "core/lists/UrlListStore.h"

namespace gobbleroo {

// One program per user and data root: a later "--browser" or "--import-blocked" invocation hands
// its request to the running program over a local socket that only this user can reach.
//
// Requests, one per connection: "open ADDRESS\n" (or "open-once ID ADDRESS\n": a sender that
// retries keeps its ID, and the address opens once; "open-in BROWSER ID ADDRESS\n": the same in
// that browser) and "show\n" (the program was started again:
// bring its main window to the front), answered "ok\n"; "import-blocked N\n" and N
// lines of list keys, answered "imported ADDED ALREADY-LISTED OVER-CAPACITY FAILED\n" (FAILED: 1
// when the list could not take them, 0 otherwise) once the keys are on the blocked list. The
// request's reading and its limits: HandOverRequest.
//
// Whatever its clients do, the program keeps listening: it holds at most kMaxClients of them
// (the one waiting longest for its request goes when another comes), drops one that sends
// nothing for kIdleMs, waits when it is out of descriptors, and never removes its socket for it.
class HandOver : public QObject {
 public:
  static constexpr int kStartTimeoutMs = 15000;
  static constexpr int kImportTimeoutMs = 60000;
  static constexpr std::size_t kMaxClients = 64;
  static constexpr int kIdleMs = 5000;

  using ImportReply = std::function<void(const UrlListStore::BatchCounts& counts)>;
  using ImportHandler = std::function<void(std::vector<std::string> keys, ImportReply reply)>;
  enum class Delivery { kNoProgram, kTaken, kFailed };

  // In $XDG_RUNTIME_DIR, named after the data root; without it in a folder of this user's alone
  // under the temporary folder. Empty, with the problem said, when that folder is not safe.
  static QString ServerName(const std::string& dataRoot, std::string* problem = nullptr);
  // Whether the process at the other end of a connected local socket is this user's.
  static bool PeerIsThisUser(qintptr descriptor);
  // Whether a program of this user's takes requests at the name.
  static bool Listening(const QString& serverName);
  // Hands address to the running program; true when it took it.
  static bool Send(const QString& serverName, const QString& address, int timeoutMs = 3000);
  // Asks the running program to show its main window; true when it took the request.
  static bool Show(const QString& serverName, int timeoutMs = 3000);
  // True when a program of this user takes requests at the name.
  static bool Running(const QString& serverName, int timeoutMs = 3000);
  // "--browser": hands address to the running program, starting one (this executable, without
  // arguments) when none runs; one that is busy gets the same request again (it opens the address
  // once). browser: "chromium" or "firefox" to open it there, empty for the one chosen. The exit
  // status: 0 when the program took the request; 1 at once for an address longer than a request
  // can carry.
  static int Request(const QString& serverName, const QString& address,
                     const QString& browser = {});
  // Raises this process's soft limit of open files to its hard limit.
  static void RaiseFileLimit();

  // Hands keys for the blocked list to the running program and waits until it has added them.
  // kNoProgram when none listens (nothing was handed over); kFailed when one took the connection
  // but gave no answer, so the keys may or may not be on its list.
  static Delivery SendImport(const QString& serverName, const std::vector<std::string>& keys,
                             UrlListStore::BatchCounts& counts, int timeoutMs = kImportTimeoutMs);

  // dataRoot: the data root whose lock the program holds while it takes requests.
  HandOver(QString serverName, std::string dataRoot, std::function<void(const QString&)> onRequest,
           ImportHandler onImport = {});
  ~HandOver() override;
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;
  // Takes the data root's lock (waiting while an import holds it) and starts taking requests;
  // false when another program already does.
  bool Listen();
  // What a "show" request runs.
  void OnShow(std::function<void()> onShow) { onShow_ = std::move(onShow); }
  // What an "open-in" runs (browser, address); without it, it opens as a plain "open".
  void OnOpenIn(std::function<void(const QString&, const QString&)> onOpenIn) {
    onOpenIn_ = std::move(onOpenIn);
  }

 private:
  enum class Answer { kTaken, kNoProgram, kRefused, kNoAnswer };
  static Answer Ask(const QString& serverName, const QByteArray& request, int timeoutMs);
  bool Bind();
  void Accept();
  void Serve(int descriptor);
  // Lets the client go that has waited longest for its request; false when none waits.
  bool DropOldestWaiting();
  // True the first time a sender's request id is seen (lately).
  bool FirstTime(const std::string& id);
  void Open(QLocalSocket* socket, const std::optional<std::string>& address,
            const std::string& browser);
  void TakeShow(QLocalSocket* socket);
  void Import(QLocalSocket* socket, QTimer* idle, std::vector<std::string> keys);

  QString serverName_;
  std::string dataRoot_;
  std::function<void(const QString&)> onRequest_;
  ImportHandler onImport_;
  std::function<void()> onShow_;
  std::function<void(const QString&, const QString&)> onOpenIn_;
  int listener_ = -1;
  // The socket file this program made: removed at the end only while it is still that one.
  std::pair<dev_t, ino_t> socketFile_{};
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer acceptAgain_;
  // The clients connected now (each taken off when it disconnects), and those of them still
  // sending their request, in the order they came.
  std::vector<QLocalSocket*> clients_;
  std::deque<QLocalSocket*> waiting_;
  // The request ids of lately opened addresses, newest last, with when they came.
  std::deque<std::pair<std::string, qint64>> recentIds_;
  // Held while this program takes requests at the name.
  std::unique_ptr<DataRootLock> lock_;
};

}  // namespace gobbleroo
