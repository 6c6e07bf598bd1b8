/*
 * Returns once the events already waiting on the calling thread are handled.
 */
#include "QtEventPump.h"

#include <QCoreApplication>

namespace gobbleroo {

void QtEventPump::DoEvents() {
  QCoreApplication::processEvents();
}

}  // namespace gobbleroo
