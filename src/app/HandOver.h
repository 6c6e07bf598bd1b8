#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace gobbleroo {

// One program per user and data root: a later "--browser" invocation hands its request to the
// running program over a local socket that only this user can reach.
class HandOver : public QObject {
 public:
  static constexpr int kMaxRequestBytes = 64 * 1024;
  static constexpr int kStartTimeoutMs = 15000;

  // In $XDG_RUNTIME_DIR, named after the data root.
  static QString ServerName(const std::string& dataRoot);
  // Hands address to the running program; true when it took it.
  static bool Send(const QString& serverName, const QString& address, int timeoutMs = 3000);
  // "--browser": hands address to the running program, starting one (this executable, without
  // arguments) when none runs. The exit status: 0 when the program took the request.
  static int Request(const QString& serverName, const QString& address);

  HandOver(QString serverName, std::function<void(const QString&)> onRequest);
  // Starts taking requests; false when another program already does.
  bool Listen();

 private:
  void Serve();

  QString serverName_;
  std::function<void(const QString&)> onRequest_;
  QLocalServer server_;
};

}  // namespace gobbleroo
