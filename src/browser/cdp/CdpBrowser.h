#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "CdpMessage.h"
#include "CdpTransport.h"
#include "CdpWindow.h"
#include "browser/RequestScreening.h"
#include "browser/WindowList.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// Watches a Chromium browser through the DevTools protocol and presents its page targets as the
// list of browser windows, raising their events: a paused document request is BeforeNavigate2 and
// is answered with what the handlers leave in Cancel (every other request is put to the request
// screening); a pop-up's first document request (or its
// creation, when it makes none) is NewWindow2 on the window that opened it; a title observer
// installed in every document brings TitleChange. Lives across browser restarts: Connect starts
// watching a browser, Disconnected ends it.
class CdpBrowser : public WindowList {
 public:
  static constexpr const char* kTitleBinding = "gobblerooTitleChanged";
  static constexpr const char* kWorld = "gobbleroo";
  // How long a closed opener stays listed for a pop-up that never makes its first request.
  static constexpr int kOpenerGraceMs = 10000;

  explicit CdpBrowser(ErrorReporter& reporter);
  ~CdpBrowser() override;
  CdpBrowser(const CdpBrowser&) = delete;
  CdpBrowser& operator=(const CdpBrowser&) = delete;

  // Starts watching the browser on the other end of transport (not owned; it must outlive the
  // connection, which ends with Disconnected).
  void Connect(CdpTransport& transport);
  // The connection ended: every window is revoked, commands waiting for replies are dropped.
  void Disconnected();
  bool IsConnected() const { return transport_ != nullptr; }
  // Monitoring is in place (request interception, target discovery, auto-attach).
  bool IsReady() const { return ready_; }

  // Screens the requests that are no navigation of a known window (may be null: all let through).
  void SetRequestScreening(RequestScreening* screening) { requests_ = screening; }

  // Opens address in a new window once monitoring is in place.
  void OpenUrl(const QString& address);
  void CloseTarget(const QString& targetId);

  // One message from the browser. Messages that cannot be used are reported and dropped.
  void HandleMessage(const QByteArray& bytes);

  std::vector<WebBrowserPtr> Windows() override;
  void Subscribe(WindowListEvents* sink) override;
  void Unsubscribe(WindowListEvents* sink) override;

  // Paused requests not answered yet.
  int PausedRequests() const { return static_cast<int>(paused_.size()); }

 private:
  using Reply = std::function<void(const CdpMessage&)>;

  void Command(const char* method, const QJsonObject& params = {}, const QString& session = {},
               Reply reply = {});
  void Dispatch(const CdpMessage& message);
  void SetUp();

  void OnTargetCreated(const QJsonObject& info);
  void OnTargetInfoChanged(const QJsonObject& info);
  void OnTargetDestroyed(const QString& targetId);
  // Takes a window off the list: its closing is raised and it is revoked.
  void Remove(const std::shared_ptr<CdpWindow>& window);
  // Pop-ups of opener that are not decided yet.
  bool AwaitsPopUps(const QString& openerId) const;
  // An opener that closed while its pop-ups waited goes once the last one is decided.
  void ReleaseOpener(const QString& openerId);
  // The window that asked for address in a new tab or window by a modifier click (empty: none).
  QString TakeClickOpener(const QString& address);
  void OnAttached(const CdpMessage& message);
  void OnDetached(const QString& sessionId);
  void OnRequestPaused(const QJsonObject& params, const QString& session);
  void OnFrameNavigated(const QString& page, const QJsonObject& frame);
  void OnDownload(const QJsonObject& params);

  // Decides a pop-up on the window that opened it; true when it is eaten.
  bool DecidePopUp(const std::shared_ptr<CdpWindow>& popUp);
  // Lets an eaten pop-up run (never close one held at the debugger), then closes it.
  void ClosePopUp(const std::shared_ptr<CdpWindow>& popUp);
  // A request that is no navigation of a known window: its page's eaten state and the veto decide.
  bool RefusesRequest(const std::shared_ptr<CdpWindow>& page, const QString& frameId,
                      const QString& url);
  bool EatenPopUpOfFrame(const QString& frameId) const;
  void GoToFirstAddress(const std::shared_ptr<CdpWindow>& window);
  void Answer(const QString& session, const QString& requestId, bool cancel, const char* reason);
  std::shared_ptr<CdpWindow> PageOfSession(const QString& sessionId) const;
  std::shared_ptr<CdpWindow> PageOfFrame(const QString& frameId) const;
  void RevokeAll();
  void Registered();
  void Revoked();

  ErrorReporter& reporter_;
  RequestScreening* requests_ = nullptr;
  CdpTransport* transport_ = nullptr;
  bool ready_ = false;
  qint64 nextId_ = 1;
  std::int64_t nextHandle_ = 1;
  QHash<qint64, Reply> replies_;
  QStringList toOpen_;
  QHash<QString, QString> toNavigate_;  // window we opened -> its first address

  std::vector<std::shared_ptr<CdpWindow>> windows_;  // in the order they opened
  QHash<QString, std::shared_ptr<CdpWindow>> pages_;
  QHash<QString, QString> sessionPage_;              // session -> page target
  QHash<QString, QString> framePage_;                // frame -> page target
  QHash<QString, std::deque<QString>> windowOpens_;  // opener page -> addresses it asked for
  QHash<QString, std::deque<QString>> clickOpens_;   // page -> addresses clicked into new tabs
  QSet<QString> paused_;                             // session "/" request id
  std::vector<WindowListEvents*> sinks_;
  QObject timers_;
};

}  // namespace gobbleroo
