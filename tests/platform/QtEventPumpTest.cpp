/*
 * Checks that one DoEvents call, made through the EventPump interface, runs a zero-delay timer
 * callback that was queued beforehand.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/QtEventPump.h"

namespace gobbleroo {
namespace {

TEST(QtEventPumpTest, DoEventsRunsTheEventsAlreadyPosted) {
  int ran = 0;
  QTimer::singleShot(0, [&ran] { ++ran; });
  QtEventPump pump;
  EventPump& port = pump;
  port.DoEvents();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace gobbleroo
