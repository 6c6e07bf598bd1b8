#pragma once

#include <string>

namespace gobbleroo {

// The eleven keys of the settings section with their defaults and ranges.
struct SettingKey {
  const char* name;
  int defaultValue;
  // The values the option knows; others are not read.
  int lowest = -32768;
  int highest = 32767;

  static const SettingKey kPopUpMode;
  static const SettingKey kAdMode;
  static const SettingKey kRunAtWindowsStartup;
  static const SettingKey kMinimizeToTrayOnStartup;
  static const SettingKey kMinimizeToTrayOnExit;
  static const SettingKey kAutoUpdate;
  static const SettingKey kDisableQuestionable;
  static const SettingKey kDisableLearn;
  static const SettingKey kDisableMSGBlocking;
  static const SettingKey kShowTips;
  static const SettingKey kTutorial;
};

}  // namespace gobbleroo
