#pragma once

#include <string>

namespace gobbleroo {

// The per-user settings store: one application and one section, text values. Failures of the
// store itself are thrown as Failure.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored text, or defaultText when the key is absent.
  virtual std::string GetSetting(const std::string& key, const std::string& defaultText) = 0;
  // Stores the text, creating the key when needed.
  virtual void SaveSetting(const std::string& key, const std::string& value) = 0;
};

}  // namespace gobbleroo
