#pragma once

#include <cstdint>
#include <string>

#include "../ports/SettingsStore.h"
#include "OptionValues.h"
#include "SettingKey.h"

namespace gobbleroo {

// Typed reads and writes of the settings keys. Every failure (store unavailable, text that is not
// a number, a number out of range) is thrown for the calling procedure to report.
class Settings {
 public:
  explicit Settings(SettingsStore& store) : store_(store) {}

  std::string ReadText(const SettingKey& key);
  std::int16_t ReadInt16(const SettingKey& key);
  double ReadNumber(const SettingKey& key);
  void Write(const SettingKey& key, long value);

  // Reads the nine options the main window loads, in the order it reads them, each on its own: a
  // value that cannot be read, is not a number, or is outside the option's range leaves that
  // option at its default (so a bad pop-up mode cannot switch ad blocking off). After all were
  // read, the bad ones are thrown as one failure that names each.
  void ReadOptions(OptionValues& options);

 private:
  SettingsStore& store_;
};

}  // namespace gobbleroo
