/*
 * Runs Qt's pending events inside the call: their handlers finish before DoEvents returns.
 */
#pragma once

#include <QCoreApplication>

#include "browser/EventPump.h"

namespace gobbleroo {

class QtEventPump : public EventPump {
 public:
  void DoEvents() override { QCoreApplication::processEvents(); }
};

}  // namespace gobbleroo
