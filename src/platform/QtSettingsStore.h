#pragma once

#include <string>

#include "core/ports/SettingsStore.h"

namespace gobbleroo {

// The per-user settings: $XDG_CONFIG_HOME/Gobbleroo2004.ini, section [Settings], readable by its
// user only. Each call opens the file afresh, so edits made outside the program are seen.
class QtSettingsStore : public SettingsStore {
 public:
  std::string GetSetting(const std::string& key, const std::string& defaultText) override;
  void SaveSetting(const std::string& key, const std::string& value) override;
  // Where the file is.
  static std::string FilePath();
};

}  // namespace gobbleroo
