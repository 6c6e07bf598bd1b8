#pragma once

#include <string>

namespace gobbleroo {

// The eleven keys of the settings section with their defaults.
struct SettingKey {
  const char* name;
  int defaultValue;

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
