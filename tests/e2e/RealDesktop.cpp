/*
 * Gives desktop tests an X display of their own and lets them act on it with real windows, keys
 * and pointer moves. Start() brings up Xvfb and then openbox and must have returned true before
 * the rest is used, since the other calls reach the desktop through display_. Nearly all of them
 * are one short xdotool or xprop process started by Run(). Trouble is reported as false or an
 * empty string rather than as a test failure, which leaves the caller to skip or fail.
 */
#include "RealDesktop.h"

#include <unistd.h>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "support/BrowserFlags.h"

namespace gobbleroo::test {

// Does nothing for a process that never started or has already ended, so callers need not keep
// track. In the worst case it takes graceMs plus the 5 s after the kill.
void RealDesktop::End(QProcess& process, int graceMs) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(graceMs)) process.kill();
  process.waitForFinished(5000);
}

// The window manager goes first because it is a client of the server and would lose its display
// otherwise.
RealDesktop::~RealDesktop() {
  End(manager_);
  End(server_);
}

bool RealDesktop::Start() {
  // Checked before anything is started, so missing_ can name the tool and no process is left to
  // clean up.
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
      missing_ = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
      return false;
    }
  }
  // Displays that other desktops on this machine leave alone.
  for (int n = 140 + ::getpid() % 40; n < 260; ++n) {
    // Either the socket or the lock file marks a display as taken.
    if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
        QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) {
      continue;
    }
    display_ = QStringLiteral(":%1").arg(n);
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(QStringLiteral("Xvfb"), {display_, QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1280x800x24"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // Leaves the loop, as a server that cannot be launched would fail on the next number too.
    if (!server_.waitForStarted(5000)) break;
    // A started process does not yet accept clients; its socket appearing is the sign that it
    // does.
    if (!WaitUntil([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); },
                   5000)) {
      End(server_);
      continue;  // somebody else took it meanwhile
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    manager_.setProcessEnvironment(env);
    manager_.setStandardOutputFile(QProcess::nullDevice());
    manager_.setStandardErrorFile(QProcess::nullDevice());
    manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!manager_.waitForStarted(5000)) break;
    // The manager is in charge once it names itself on the root window.
    if (WaitUntil(
            [&] {
              // xprop prints a window id after '#' when the property is set, and no '#' while it
              // is missing.
              return Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains('#');
            },
            10000)) {
      return true;
    }
    // Another display would not help here; the destructor ends both processes.
    break;
  }
  missing_ = QStringLiteral("no X desktop could be started");
  return false;
}

// Call it after Start(), because display_ is empty until then.
QProcessEnvironment RealDesktop::ProgramEnvironment(const std::string& home,
                                                    const std::string& config,
                                                    const std::string& runtime) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("GOBBLEROO_HOME", QString::fromStdString(home));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(config));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
  env.insert("DISPLAY", display_);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("GOBBLEROO_CDP_URL");
  return env;
}

QString RealDesktop::Run(const QString& tool, const QStringList& arguments, int timeoutMs) const {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  process.setProcessEnvironment(env);
  process.start(tool, arguments);
  // Also false when the tool could not be started. The exit status is not looked at, so "" may
  // mean a failure or simply no output.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(2000);
    return {};
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QStringList RealDesktop::Windows(const QString& pattern) const {
  // One id comes per line. Skipping empty parts makes "no window" an empty list instead of a list
  // with one empty string.
  return Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), pattern})
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString RealDesktop::Activate(const QString& title) const {
  QString window;
  WaitUntil(
      [&] {
        // value(0) gives "" for an empty list, which keeps the wait going. The title becomes part
        // of a regular expression, so special characters in it act as a pattern.
        window = Windows(QLatin1Char('^') + title).value(0);
        return !window.isEmpty();
      },
      30000);
  if (!window.isEmpty()) {
    // --sync returns only once the window is active, so keys sent next go to it.
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  }
  return window;
}

QString RealDesktop::Focused() const {
  // Without -f: the top-level window around the focus, which Firefox keeps in a child window.
  return Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
}

QString RealDesktop::Active() const {
  return Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
}

QString RealDesktop::States(const QString& window) const {
  return Run(QStringLiteral("xprop"),
             {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
}

double RealDesktop::Scale() {
  bool set = false;
  const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&set);
  // An unset, unreadable, zero or negative factor counts as 1.
  return set && scale > 0 ? scale : 1;
}

void RealDesktop::PointAt(const QString& window, int x, int y) const {
  // With a scale of 1.5, x = 200 moves the pointer to 300 in the window's real pixels.
  Run(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), window,
       QString::number(qRound(x * Scale())), QString::number(qRound(y * Scale()))});
}

void RealDesktop::Click(int button) const {
  Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)});
}

void RealDesktop::Keys(const QStringList& keys) const {
  // The 60 ms between keys gives the program time to handle one before the next arrives.
  Run(QStringLiteral("xdotool"),
      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + keys);
}

}  // namespace gobbleroo::test
