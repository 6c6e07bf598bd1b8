#pragma once

#include <cstdint>
#include <string>

namespace gobbleroo {

// Conversions of stored setting texts. Text that is not a number throws a type mismatch;
// a number outside the 16-bit range throws an overflow.
class SettingValue {
 public:
  // Rounded to the nearest whole number; halves go to the even neighbour ("2.5" reads as 2).
  static std::int16_t ToInt16(const std::string& text);
  // For the exact-equality tests ("AutoUpdate" = 1, "Tutorial" = 0).
  static double ToNumber(const std::string& text);
  static std::string FromInt(long value);
};

}  // namespace gobbleroo
