#pragma once

#include <array>
#include <cstdint>

#include "OptionValues.h"

namespace gobbleroo {

// The one declaration of each of the twelve keys of the settings section: its text, its default
// when absent, the values it knows and the in-memory value it is read into. The store, the
// options page and every reader take a key from here.
struct SettingKey {
  const char* name;
  std::int16_t defaultValue;
  // The values the option knows; others are not read.
  std::int16_t lowest;
  std::int16_t highest;
  // The in-memory value; null for "Tutorial", which is only read from the store.
  std::int16_t OptionValues::*value;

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
  // Which browser the program protects: 0 Chromium, 1 Firefox. Set from the command line.
  static const SettingKey kProtectedBrowser;

  // The nine options the main window's load reads, in the order it reads them.
  static const std::array<const SettingKey*, 9> kMainWindowLoad;
};

}  // namespace gobbleroo
