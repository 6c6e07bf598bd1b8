#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "PipeTransport.h"
#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// Starts the protected browser with its debugging pipe on descriptors 3 and 4, and stops it.
class ChromiumLauncher : public QObject {
 public:
  struct Options {
    QString program = QStringLiteral("chromium");
    QString profileDir;
    QStringList extraFlags;
    QString stderrFile;  // empty: discarded
    // Written there and loaded: the extension whose rules refuse what is no document (empty: none).
    QString extensionDir;
  };

  ChromiumLauncher(Options options, ErrorReporter& reporter);
  ~ChromiumLauncher() override;

  // Starts the browser; the transport talks to it. Null (with one message on standard error)
  // when the browser cannot be started.
  std::unique_ptr<PipeTransport> Start();
  bool IsRunning() const { return process_ && process_->state() != QProcess::NotRunning; }
  qint64 ProcessId() const { return process_ ? process_->processId() : 0; }
  // Writes the extension into Options::extensionDir before each start; failures are thrown as
  // Failure. None: the extension is written with no rules of its own.
  std::function<void()> writeExtension;
  // Called once the browser process has ended, with its exit code.
  std::function<void(int)> onExited;
  // Asks the browser to end (it sees its command pipe close) and waits up to timeoutMs before
  // killing it.
  void Stop(PipeTransport* transport, int timeoutMs = 3000);

  QStringList Arguments() const;
  const Options& Settings() const { return options_; }

 private:
  Options options_;
  ErrorReporter& reporter_;
  std::unique_ptr<QProcess> process_;
  bool toldMissing_ = false;
};

}  // namespace gobbleroo
