#pragma once

#include <cstdint>

namespace gobbleroo {

// The process-wide option values, named after their settings keys.
struct OptionValues {
  std::int16_t PopUpMode = 1;
  std::int16_t AdMode = 1;
  std::int16_t RunAtWindowsStartup = 1;
  std::int16_t MinimizeToTrayOnStartup = 1;
  std::int16_t MinimizeToTrayOnExit = 1;
  std::int16_t AutoUpdate = 1;
  std::int16_t DisableQuestionable = 0;
  std::int16_t DisableLearn = 0;
  std::int16_t DisableMSGBlocking = 0;
  std::int16_t ShowTips = 1;
};

}  // namespace gobbleroo
