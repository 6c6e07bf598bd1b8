#include "ChromiumLauncher.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "BrowserLog.h"
#include "GuardExtension.h"
#include "ProfilePreferences.h"
#include "browser/BrowserLocation.h"
#include "core/DataRoot.h"
#include "core/Failure.h"
#include "core/ReportError.h"

namespace gobbleroo {

namespace {

// In the child, between fork and exec: puts the browser's ends of the two pipes on descriptors 3
// (commands in) and 4 (replies out). Either end may itself sit on 3 or 4, so both are first moved
// out of the way. Only async-signal-safe calls here.
void PlaceDebuggingPipe(int commandsIn, int repliesOut) {
  const int in = ::fcntl(commandsIn, F_DUPFD, 10);
  const int out = ::fcntl(repliesOut, F_DUPFD, 10);
  if (in < 0 || out < 0 || ::dup2(in, 3) < 0 || ::dup2(out, 4) < 0) ::_exit(127);
  ::close(in);
  ::close(out);
}

}  // namespace

ChromiumLauncher::ChromiumLauncher(Options options, ErrorReporter& reporter)
    : options_(std::move(options)), reporter_(reporter) {}

ChromiumLauncher::~ChromiumLauncher() {
  Stop(nullptr, 2000);
}

QStringList ChromiumLauncher::Arguments() const {
  // No start window: the browser is started to open an address, which must be its first window
  // and not a second tab beside an empty one.
  QStringList args{QStringLiteral("--remote-debugging-pipe"),
                   QStringLiteral("--user-data-dir=") + options_.profileDir,
                   QStringLiteral("--disable-popup-blocking"), QStringLiteral("--no-first-run"),
                   QStringLiteral("--no-startup-window")};
  // Features whose requests the browser makes itself, for a page, where no page's request can be
  // held: payment method manifests, identity providers (FedCM), background fetches. The browser
  // reads only the last of a repeated switch, so the user's own lists are joined into ours.
  struct Off {
    QString prefix;
    QStringList names;
  };
  Off off[] = {{QStringLiteral("--disable-features="), {"FedCm", "WebPayments"}},
               {QStringLiteral("--disable-blink-features="), {"BackgroundFetch", "FedCm"}}};
  QStringList extra;
  for (const QString& flag : options_.extraFlags) {
    bool joined = false;
    for (Off& o : off) {
      if (!flag.startsWith(o.prefix)) continue;
      for (const QString& name : flag.mid(o.prefix.size()).split(QLatin1Char(','))) {
        if (!name.isEmpty() && !o.names.contains(name)) o.names += name;
      }
      joined = true;
    }
    if (!joined) extra += flag;
  }
  for (const Off& o : off) args += o.prefix + o.names.join(QLatin1Char(','));
  if (!options_.extensionDir.isEmpty()) {
    args += QStringLiteral("--load-extension=") + options_.extensionDir;
  }
  args += extra;
  return args;
}

std::unique_ptr<PipeTransport> ChromiumLauncher::Start() {
  if (IsRunning()) return nullptr;
  int commands[2] = {-1, -1};
  int replies[2] = {-1, -1};
  // CLOEXEC everywhere: the browser must hold no end of ours, or closing our command end would no
  // longer end it.
  if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(replies, O_CLOEXEC) != 0) {
    for (int fd : {commands[0], commands[1], replies[0], replies[1]}) {
      if (fd >= 0) ::close(fd);
    }
    std::fprintf(stderr, "Gobbleroo: cannot start the browser: no pipe (%s)\n",
                 std::strerror(errno));
    return nullptr;
  }
  // Another user who could enter the profile could put a profile of their own in its place.
  Trap(reporter_, loc::kCdpProfile, [&] {
    const std::string profile = QFile::encodeName(options_.profileDir).toStdString();
    DataRoot::MakeFolders(profile);
    DataRoot::KeepToUser(profile);
  });
  if (!options_.stderrFile.isEmpty()) BrowserLog::MakePrivate(options_.stderrFile);
  // Not written: the browser starts all the same, with what it fetches of its own accord screened
  // where it can be.
  Trap(reporter_, loc::kCdpProfile,
       [&] { ProfilePreferences::SwitchOffUnscreenedFetches(options_.profileDir); });

  if (!options_.extensionDir.isEmpty()) {
    // Not written (a full disk): the browser loads what an earlier start wrote, or nothing, and
    // the program holds every request until the rules are in place.
    Trap(reporter_, loc::kCdpRefusalRules, [&] {
      if (writeExtension) {
        writeExtension();
      } else {
        GuardExtension::Write(options_.extensionDir,
                              std::vector<QByteArray>(GuardExtension::kRulesets, "[]"),
                              QStringLiteral("none"));
      }
    });
  }

  process_ = std::make_unique<QProcess>();
  process_->setProgram(options_.program);
  process_->setArguments(Arguments());
  process_->setStandardInputFile(QProcess::nullDevice());
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->setStandardErrorFile(
      options_.stderrFile.isEmpty() ? QProcess::nullDevice() : options_.stderrFile,
      QIODevice::Truncate);
  const int childIn = commands[0];
  const int childOut = replies[1];
  process_->setChildProcessModifier([childIn, childOut] { PlaceDebuggingPipe(childIn, childOut); });
  QObject::connect(process_.get(), &QProcess::finished, this, [this](int code) {
    if (onExited) onExited(code);
  });
  process_->start();
  ::close(commands[0]);
  ::close(replies[1]);
  if (!process_->waitForStarted(10000)) {
    if (!toldMissing_) {
      std::fprintf(stderr, "Gobbleroo: cannot start the browser \"%s\": %s\n",
                   options_.program.toLocal8Bit().constData(),
                   process_->errorString().toLocal8Bit().constData());
      toldMissing_ = true;
    }
    ::close(commands[1]);
    ::close(replies[0]);
    process_.reset();
    return nullptr;
  }
  toldMissing_ = false;
  return std::make_unique<PipeTransport>(replies[0], commands[1], reporter_);
}

void ChromiumLauncher::Stop(PipeTransport* transport, int timeoutMs) {
  if (transport != nullptr) transport->Close();
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning && !process_->waitForFinished(timeoutMs)) {
    process_->kill();
    process_->waitForFinished(timeoutMs);
  }
  // Not deleted here: Stop may run inside the process's own finished signal.
  QProcess* process = process_.release();
  process->disconnect(this);
  process->deleteLater();
}

}  // namespace gobbleroo
