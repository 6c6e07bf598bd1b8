#include "Settings.h"

#include "SettingValue.h"

namespace gobbleroo {

std::string Settings::ReadText(const SettingKey& key) {
  return store_.GetSetting(key.name, SettingValue::FromInt(key.defaultValue));
}

std::int16_t Settings::ReadInt16(const SettingKey& key) {
  return SettingValue::ToInt16(ReadText(key));
}

double Settings::ReadNumber(const SettingKey& key) {
  return SettingValue::ToNumber(ReadText(key));
}

void Settings::Write(const SettingKey& key, long value) {
  store_.SaveSetting(key.name, SettingValue::FromInt(value));
}

void Settings::ReadOptions(OptionValues& options) {
  options.PopUpMode = ReadInt16(SettingKey::kPopUpMode);
  options.AdMode = ReadInt16(SettingKey::kAdMode);
  options.RunAtWindowsStartup = ReadInt16(SettingKey::kRunAtWindowsStartup);
  options.MinimizeToTrayOnStartup = ReadInt16(SettingKey::kMinimizeToTrayOnStartup);
  options.MinimizeToTrayOnExit = ReadInt16(SettingKey::kMinimizeToTrayOnExit);
  options.AutoUpdate = ReadInt16(SettingKey::kAutoUpdate);
  options.DisableQuestionable = ReadInt16(SettingKey::kDisableQuestionable);
  options.DisableLearn = ReadInt16(SettingKey::kDisableLearn);
  options.DisableMSGBlocking = ReadInt16(SettingKey::kDisableMSGBlocking);
}

}  // namespace gobbleroo
