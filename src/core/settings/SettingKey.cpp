#include "SettingKey.h"

namespace gobbleroo {

const SettingKey SettingKey::kPopUpMode{"PopUpMode", 1, 1, 3};
const SettingKey SettingKey::kAdMode{"AdMode", 1, 1, 2};
const SettingKey SettingKey::kRunAtWindowsStartup{"RunAtWindowsStartup", 1};
const SettingKey SettingKey::kMinimizeToTrayOnStartup{"MinimizeToTrayOnStartup", 1};
const SettingKey SettingKey::kMinimizeToTrayOnExit{"MinimizeToTrayOnExit", 1};
const SettingKey SettingKey::kAutoUpdate{"AutoUpdate", 1};
const SettingKey SettingKey::kDisableQuestionable{"DisableQuestionable", 0};
const SettingKey SettingKey::kDisableLearn{"DisableLearn", 0};
const SettingKey SettingKey::kDisableMSGBlocking{"DisableMSGBlocking", 0};
const SettingKey SettingKey::kShowTips{"ShowTips", 1};
const SettingKey SettingKey::kTutorial{"Tutorial", 0};

}  // namespace gobbleroo
