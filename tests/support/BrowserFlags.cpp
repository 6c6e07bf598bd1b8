/*
 * Supplies the command line flags for test browsers, packs a list of flags into one quoted string,
 * and waits by running the Qt event loop. WaitUntil calls Settle in short steps, so the thread's
 * timers and sockets are still served while a test waits for them.
 */
#include "BrowserFlags.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace gobbleroo::test {

QStringList TestBrowserFlags() {
  return {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
          QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
          QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
          QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
          // The loopback server's certificate, and reports sent at once rather than a minute on.
          QStringLiteral("--ignore-certificate-errors-spki-list="
                         "x9bLwemhXoGTVAWCoABqAvp485ntwZGwfUEWXCeVozU="),
          QStringLiteral("--short-reporting-delay"),
          QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE *.localhost , "
                         "EXCLUDE localhost , EXCLUDE 127.0.0.1 , EXCLUDE *.localhost. , "
                         "EXCLUDE ::ffff:7f00:1")};
}

QString AsFlagsVariable(const QStringList& flags) {
  QStringList words;
  for (const QString& flag : flags) {
    // Single quotes keep everything but a single quote, which is closed, escaped and reopened.
    QString quoted = flag;
    // The flag a'b becomes 'a'\''b': two quoted pieces with an escaped quote between them.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    words << QLatin1Char('\'') + quoted + QLatin1Char('\'');
  }
  return words.join(QLatin1Char(' '));
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  // done() is asked before the clock, so a condition that already holds succeeds even with a
  // timeout of 0.
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    Settle(10);
  }
  return true;
}

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace gobbleroo::test
