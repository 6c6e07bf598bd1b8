#pragma once

#include <cstdint>

#include "OptionModes.h"

namespace gobbleroo {

// The process-wide option values, named after their settings keys. They are 0 until the main
// window's load reads them (a load stopped by a bad value leaves the later ones at 0); each one's
// key, default and range are declared once, in SettingKey.
struct OptionValues {
  std::int16_t PopUpMode = 0;
  std::int16_t AdMode = 0;
  std::int16_t RunAtWindowsStartup = 0;
  std::int16_t MinimizeToTrayOnStartup = 0;
  std::int16_t MinimizeToTrayOnExit = 0;
  std::int16_t AutoUpdate = 0;
  std::int16_t DisableQuestionable = 0;
  std::int16_t DisableLearn = 0;
  std::int16_t DisableMSGBlocking = 0;
  std::int16_t ShowTips = 0;

  // The two modes as the deciders take them (the stored number, whatever it is).
  PopUpBlocking PopUps() const { return static_cast<PopUpBlocking>(PopUpMode); }
  AdBlocking Ads() const { return static_cast<AdBlocking>(AdMode); }
};

}  // namespace gobbleroo
