#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/policy/Counters.h"
#include "core/settings/Settings.h"

namespace gobbleroo {

// "gobbleroo --demo": the program on a throw-away data root and settings folder, so the user's
// own lists and settings are never read or written; the folders go when the demo ends.
class Demo {
 public:
  // Makes the folders, seeds the blocked list with the demo's ad host, and points GOBBLEROO_HOME
  // and XDG_CONFIG_HOME at them. Runs before the application object, which reads the settings
  // path once. False (said on standard error) when the folders cannot be made.
  bool Prepare();
  // No vendor server, no tips or tutorial over the demo, the window shown at start.
  static void WriteSettings(Settings& settings);
  // Headless without a display; no sandbox for root, whom Chromium refuses to run sandboxed
  // (the demo visits its own loopback pages only). Flags the user gave come first.
  static void SetBrowserFlags(bool headless);
  // The five counters, one a line, as the main window words them.
  static std::string Summary(const Counters& counters);

 private:
  std::unique_ptr<QTemporaryDir> folder_;
};

}  // namespace gobbleroo
