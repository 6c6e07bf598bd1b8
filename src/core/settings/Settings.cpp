/*
 * Turns stored texts into typed option values and back. Reads go through ReadText, which hands the
 * store the default as text, so an absent key passes through the same conversion as a stored one.
 */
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
  int number = 0;
  std::string bad;
  for (const SettingKey* key : SettingKey::kMainWindowLoad) {
    // Declared outside the try so that the handler can quote it; it is still empty there if
    // ReadText itself threw.
    std::string text;
    try {
      text = ReadText(*key);
      const std::int16_t value = SettingValue::ToInt16(text);
      // Thrown to the handler just below, so an out-of-range number is treated like unreadable
      // text.
      if (value < key->lowest || value > key->highest) throw Failure(Failure::kOverflow);
      options.*key->value = value;
    } catch (const Failure& failure) {
      options.*key->value = key->defaultValue;
      if (number == 0) number = failure.Number();
      bad += std::string(bad.empty() ? "" : "; ") + key->name + " \"" + text + "\" (" +
             failure.Description() + ")";
    }
  }
  if (number != 0) {
    throw Failure(number, "Settings that cannot be used, their defaults taken instead: " + bad);
  }
}

}  // namespace gobbleroo
