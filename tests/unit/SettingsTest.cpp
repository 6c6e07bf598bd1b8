/*
 * Checks the way of a setting from stored text to number and back. SettingValue converts the text,
 * and Settings reads and writes single keys, or the whole OptionValues, through a store that is
 * kept in memory here. The tests cover rounding, range and malformed text, independence from the
 * locale, the default for each missing key, and what ReadOptions leaves behind when some of the
 * values are bad.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <optional>

#include "core/Failure.h"
#include "core/settings/SettingValue.h"
#include "core/settings/Settings.h"
#include "support/TestSupport.h"

namespace gobbleroo {
namespace {

// nullopt: the conversion fails with that failure number.
struct Int16Case {
  const char* text;
  std::optional<int> value;
  // Looked at only when value is empty; the other rows carry 0 here.
  int failure;
};

TEST(SettingValueTest, ToInt16) {
  // Rounding comes before the range check: 32767.4 becomes 32767 and fits, while 32768 overflows.
  // Well-formed text that is too large, even 1e400, which no double can hold, is an overflow. Text
  // that is not a plain decimal number is a type mismatch, and that includes 0x10, nan and inf,
  // which the C library's strtod would take.
  const Int16Case cases[] = {
      {"0", 0, 0},
      {"1", 1, 0},
      {"3", 3, 0},
      {"1.6", 2, 0},
      {"1.4", 1, 0},
      {"2.5", 2, 0},  // halves to the even neighbour
      {"3.5", 4, 0},
      {"-1", -1, 0},
      {"-0.4", 0, 0},
      {" 2 ", 2, 0},
      {"\t3\t", 3, 0},  // a tab is a blank too
      {" \t-2", -2, 0},
      {"+7", 7, 0},
      {"1e2", 100, 0},
      {"32767", 32767, 0},
      {"-32768", -32768, 0},
      {"32767.4", 32767, 0},
      {"32768", std::nullopt, Failure::kOverflow},
      {"-32769", std::nullopt, Failure::kOverflow},
      {"99999999999999999999", std::nullopt, Failure::kOverflow},
      {"1e400", std::nullopt, Failure::kOverflow},
      {"", std::nullopt, Failure::kTypeMismatch},
      {"   ", std::nullopt, Failure::kTypeMismatch},
      {"abc", std::nullopt, Failure::kTypeMismatch},
      {"1abc", std::nullopt, Failure::kTypeMismatch},
      {"0x10", std::nullopt, Failure::kTypeMismatch},
      {"nan", std::nullopt, Failure::kTypeMismatch},
      {"inf", std::nullopt, Failure::kTypeMismatch},
      {".", std::nullopt, Failure::kTypeMismatch},
      {"1e", std::nullopt, Failure::kTypeMismatch},
      {"--1", std::nullopt, Failure::kTypeMismatch},
  };
  for (const Int16Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.value) {
      EXPECT_EQ(SettingValue::ToInt16(c.text), *c.value);
    } else {
      try {
        SettingValue::ToInt16(c.text);
        // Reached only if the conversion returned, so a missing failure cannot pass unnoticed.
        ADD_FAILURE() << "no failure";
      } catch (const Failure& f) {
        EXPECT_EQ(f.Number(), c.failure);
      }
    }
  }
}

TEST(SettingValueTest, ToNumberKeepsTheFractionForExactTests) {
  EXPECT_EQ(SettingValue::ToNumber("1"), 1.0);
  EXPECT_EQ(SettingValue::ToNumber("1.0"), 1.0);
  // ToInt16 would round 0.9 to 1, and a test for exactly 1 would then be true by mistake.
  EXPECT_NE(SettingValue::ToNumber("0.9"), 1.0);
  EXPECT_EQ(SettingValue::ToNumber("-1"), -1.0);
  EXPECT_THROW(SettingValue::ToNumber("yes"), Failure);
  try {
    SettingValue::ToNumber("1e400");
    ADD_FAILURE() << "infinity accepted";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), Failure::kOverflow);
  }
}

// The program adopts the user's locale; stored numbers use "." whatever it is.
TEST(SettingValueTest, NumbersReadAndWriteTheSameUnderACommaDecimalLocale) {
  // The lambda runs under locales whose decimal sign is a comma; the result is false when the
  // machine has none, and the test is then skipped rather than passed.
  const bool ran = test::UnderCommaDecimalLocales([](const std::string& locale) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(SettingValue::ToInt16("1.6"), 2);
    EXPECT_EQ(SettingValue::ToNumber("0.5"), 0.5);
    EXPECT_EQ(SettingValue::ToNumber("2.5e1"), 25.0);
    // The comma is refused even where the locale writes numbers with it.
    EXPECT_THROW(SettingValue::ToInt16("1,6"), Failure);
    EXPECT_EQ(SettingValue::FromInt(-32768), "-32768");
    // Long enough to show a thousands separator if the locale put one in.
    EXPECT_EQ(SettingValue::FromInt(1234567), "1234567");
  });
  if (!ran) GTEST_SKIP() << "no comma-decimal locale on this machine (scripts/setup makes one)";
}

TEST(SettingsTest, ReadOptionsTakesEachKeyOrItsDefault) {
  struct Case {
    const char* key;
    // A pointer to member lets the same loops set and check every option next to its key.
    std::int16_t OptionValues::*field;
    int defaultValue;
  } cases[] = {
      {"PopUpMode", &OptionValues::PopUpMode, 1},
      {"AdMode", &OptionValues::AdMode, 1},
      {"RunAtWindowsStartup", &OptionValues::RunAtWindowsStartup, 1},
      {"MinimizeToTrayOnStartup", &OptionValues::MinimizeToTrayOnStartup, 1},
      {"MinimizeToTrayOnExit", &OptionValues::MinimizeToTrayOnExit, 1},
      {"AutoUpdate", &OptionValues::AutoUpdate, 1},
      {"DisableQuestionable", &OptionValues::DisableQuestionable, 0},
      {"DisableLearn", &OptionValues::DisableLearn, 0},
      {"DisableMSGBlocking", &OptionValues::DisableMSGBlocking, 0},
  };
  test::MemorySettingsStore store;
  Settings settings(store);
  OptionValues options;
  // 9 is no option's default, so a field that ReadOptions leaves untouched shows up.
  for (const Case& c : cases) options.*c.field = 9;
  settings.ReadOptions(options);
  for (const Case& c : cases) EXPECT_EQ(options.*c.field, c.defaultValue) << c.key;
  // These two keys are not part of OptionValues and are read singly; a missing key gives a default
  // here too.
  EXPECT_EQ(settings.ReadInt16(SettingKey::kShowTips), 1);
  EXPECT_EQ(settings.ReadNumber(SettingKey::kTutorial), 0.0);
  EXPECT_TRUE(store.values.empty()) << "reading writes nothing";

  // A different value under every key shows each is read from its own key (the modes take 1 to
  // 3 and 1 to 2, the others any number).
  const int values[] = {3, 2, 10, 11, 12, 13, 14, 15, 16};
  int i = 0;
  // Values go to the keys by position: PopUpMode gets "3", AdMode "2", RunAtWindowsStartup "10",
  // and so on.
  for (const Case& c : cases) store.values[c.key] = std::to_string(values[i++]);
  settings.ReadOptions(options);
  // Back to the first value, so that the check pairs values and keys as the store was filled.
  i = 0;
  for (const Case& c : cases) EXPECT_EQ(options.*c.field, values[i++]) << c.key;
}

// Each option is read on its own: a bad one takes its default, the others are read, and one
// failure names every bad one.
TEST(SettingsTest, ABadValueTakesItsDefaultAndTheOthersAreStillRead) {
  // expected is filled by position, in the order OptionValues declares its fields. In the first
  // row "abc" gives PopUpMode its default 1, AdMode is read as 2, and the 1 in eighth place is
  // DisableLearn. 1e300 is a valid double, but like 99999 it does not fit 16 bits.
  const struct {
    const char* name;
    std::map<std::string, std::string> stored;
    OptionValues expected;
    std::vector<const char*> named;
  } cases[] = {
      {"a word",
       {{"PopUpMode", "abc"}, {"AdMode", "2"}, {"DisableLearn", "1"}},
       {1, 2, 1, 1, 1, 1, 0, 1, 0},
       {"PopUpMode \"abc\""}},
      {"modes out of range",
       {{"PopUpMode", "4"}, {"AdMode", "7"}, {"AutoUpdate", "0"}},
       {1, 1, 1, 1, 1, 0, 0, 0, 0},
       {"PopUpMode \"4\"", "AdMode \"7\""}},
      {"a huge number",
       {{"AdMode", "1e300"}, {"MinimizeToTrayOnExit", "99999"}, {"PopUpMode", "3"}},
       {3, 1, 1, 1, 1, 1, 0, 0, 0},
       {"AdMode", "MinimizeToTrayOnExit"}},
      {"the last one",
       {{"DisableMSGBlocking", "x"}, {"AdMode", "2"}},
       {1, 2, 1, 1, 1, 1, 0, 0, 0},
       {"DisableMSGBlocking"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::MemorySettingsStore store;
    store.values = c.stored;
    Settings settings(store);
    // Declared outside the try because its content counts after the throw: ReadOptions must have
    // filled every field before it fails.
    OptionValues options;
    try {
      settings.ReadOptions(options);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      // Each bad key has to appear in the one description; the rest of its wording is left open.
      for (const char* named : c.named) {
        EXPECT_NE(f.Description().find(named), std::string::npos) << f.Description();
      }
    }
    // Lists the fields by name as plain ints, so a mismatch prints all nine numbers.
    const auto values = [](const OptionValues& o) {
      return std::vector<int>{o.PopUpMode,
                              o.AdMode,
                              o.RunAtWindowsStartup,
                              o.MinimizeToTrayOnStartup,
                              o.MinimizeToTrayOnExit,
                              o.AutoUpdate,
                              o.DisableQuestionable,
                              o.DisableLearn,
                              o.DisableMSGBlocking};
    };
    EXPECT_EQ(values(options), values(c.expected));
    EXPECT_EQ(store.values, c.stored) << "a bad value is never repaired";
  }
}

TEST(SettingsTest, WritesStoreDecimalText) {
  test::MemorySettingsStore store;
  Settings settings(store);
  settings.Write(SettingKey::kPopUpMode, 3);
  settings.Write(SettingKey::kTutorial, 1);
  // Write makes no range check: -2 is stored as it is, although AdMode takes only 1 to 2 when
  // read.
  settings.Write(SettingKey::kAdMode, -2);
  EXPECT_EQ(store.values["PopUpMode"], "3");
  EXPECT_EQ(store.values["Tutorial"], "1");
  EXPECT_EQ(store.values["AdMode"], "-2");
}

}  // namespace
}  // namespace gobbleroo
