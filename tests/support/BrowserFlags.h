#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace gobbleroo::test {

// The flags every test browser runs with: headless, no name outside *.localhost resolves, and the
// loopback server's https certificate is trusted.
QStringList TestBrowserFlags();
// flags as GOBBLEROO_BROWSER_FLAGS takes them (a flag with spaces in quotes).
QString AsFlagsVariable(const QStringList& flags);

// Runs the event loop until done() holds or timeoutMs pass; false on time-out.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000);
// Runs the event loop for ms.
void Settle(int ms);

}  // namespace gobbleroo::test
