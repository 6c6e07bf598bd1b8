#include "Settings.h"

#include "SettingValue.h"

#include "../Failure.h"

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
  const struct {
    const SettingKey& key;
    std::int16_t OptionValues::*value;
  } fields[] = {
      {SettingKey::kPopUpMode, &OptionValues::PopUpMode},
      {SettingKey::kAdMode, &OptionValues::AdMode},
      {SettingKey::kRunAtWindowsStartup, &OptionValues::RunAtWindowsStartup},
      {SettingKey::kMinimizeToTrayOnStartup, &OptionValues::MinimizeToTrayOnStartup},
      {SettingKey::kMinimizeToTrayOnExit, &OptionValues::MinimizeToTrayOnExit},
      {SettingKey::kAutoUpdate, &OptionValues::AutoUpdate},
      {SettingKey::kDisableQuestionable, &OptionValues::DisableQuestionable},
      {SettingKey::kDisableLearn, &OptionValues::DisableLearn},
      {SettingKey::kDisableMSGBlocking, &OptionValues::DisableMSGBlocking},
  };
  int number = 0;
  std::string bad;
  for (const auto& field : fields) {
    std::string text;
    try {
      text = ReadText(field.key);
      const std::int16_t value = SettingValue::ToInt16(text);
      if (value < field.key.lowest || value > field.key.highest) throw Failure(Failure::kOverflow);
      options.*field.value = value;
    } catch (const Failure& failure) {
      options.*field.value = static_cast<std::int16_t>(field.key.defaultValue);
      if (number == 0) number = failure.Number();
      bad += std::string(bad.empty() ? "" : "; ") + field.key.name + " \"" + text + "\" (" +
             failure.Description() + ")";
    }
  }
  if (number != 0) {
    throw Failure(number, "Settings that cannot be used, their defaults taken instead: " + bad);
  }
}

}  // namespace gobbleroo
