#include "SettingValue.h"

#include <locale.h>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "../Failure.h"

namespace gobbleroo {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// strtod reads the decimal point of the current locale (Qt adopts the user's); stored numbers
// always use ".", so they are read in the C locale.
double ReadDecimal(const std::string& number) {
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  const locale_t previous = ::uselocale(cLocale);
  const double value = std::strtod(number.c_str(), nullptr);
  ::uselocale(previous);
  return value;
}

// Plain decimal numbers only: optional sign, digits with an optional fraction, optional
// exponent, surrounding blanks allowed. No hexadecimal, no "inf" or "nan".
bool LooksNumeric(const std::string& text, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < end && IsDigit(text[i])) ++i, ++digits;
  if (i < end && text[i] == '.') {
    ++i;
    while (i < end && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < end && IsDigit(text[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == end;
}

}  // namespace

double SettingValue::ToNumber(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  if (!LooksNumeric(text, begin, end)) throw Failure(Failure::kTypeMismatch);
  const std::string number = text.substr(begin, end - begin);
  const double value = ReadDecimal(number);
  if (!std::isfinite(value)) throw Failure(Failure::kOverflow);
  return value;
}

std::int16_t SettingValue::ToInt16(const std::string& text) {
  const double rounded = std::nearbyint(ToNumber(text));
  if (rounded < -32768.0 || rounded > 32767.0) throw Failure(Failure::kOverflow);
  return static_cast<std::int16_t>(rounded);
}

std::string SettingValue::FromInt(long value) {
  return std::to_string(value);
}

}  // namespace gobbleroo
