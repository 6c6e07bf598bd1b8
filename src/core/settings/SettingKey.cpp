/*
 * Defines the settings keys as constant objects, each tying a stored name to its default, its
 * lowest and highest value and, where there is one, the OptionValues field that holds it in
 * memory. The member pointers let one loop over kMainWindowLoad serve fields of different names.
 */
#include "SettingKey.h"

namespace gobbleroo {

namespace {

// Any 16-bit number.
constexpr std::int16_t kLowest = -32768;
constexpr std::int16_t kHighest = 32767;

// The scoped enums do not convert to a number by themselves, and the overloads keep the two kinds
// of mode apart: kNone gives 3 for PopUpBlocking but 2 for AdBlocking.
constexpr std::int16_t Mode(PopUpBlocking mode) {
  return static_cast<std::int16_t>(mode);
}
constexpr std::int16_t Mode(AdBlocking mode) {
  return static_cast<std::int16_t>(mode);
}

}  // namespace

const SettingKey SettingKey::kPopUpMode{"PopUpMode", Mode(PopUpBlocking::kAllExceptAllowed),
                                        Mode(PopUpBlocking::kAllExceptAllowed),
                                        Mode(PopUpBlocking::kNone), &OptionValues::PopUpMode};
const SettingKey SettingKey::kAdMode{"AdMode", Mode(AdBlocking::kAllExceptAllowed),
                                     Mode(AdBlocking::kAllExceptAllowed), Mode(AdBlocking::kNone),
                                     &OptionValues::AdMode};
const SettingKey SettingKey::kRunAtWindowsStartup{"RunAtWindowsStartup", 1, kLowest, kHighest,
                                                  &OptionValues::RunAtWindowsStartup};
const SettingKey SettingKey::kMinimizeToTrayOnStartup{
    "MinimizeToTrayOnStartup", 1, kLowest, kHighest, &OptionValues::MinimizeToTrayOnStartup};
const SettingKey SettingKey::kMinimizeToTrayOnExit{"MinimizeToTrayOnExit", 1, kLowest, kHighest,
                                                   &OptionValues::MinimizeToTrayOnExit};
const SettingKey SettingKey::kAutoUpdate{"AutoUpdate", 1, kLowest, kHighest,
                                         &OptionValues::AutoUpdate};
// With the default 0 the keyword test stays on: RequestVeto::HoldsPage looks for these keywords
// only while the value is 0, so any other number, negative ones included, turns that test off.
const SettingKey SettingKey::kDisableQuestionable{"DisableQuestionable", 0, kLowest, kHighest,
                                                  &OptionValues::DisableQuestionable};
const SettingKey SettingKey::kDisableLearn{"DisableLearn", 0, kLowest, kHighest,
                                           &OptionValues::DisableLearn};
const SettingKey SettingKey::kDisableMSGBlocking{"DisableMSGBlocking", 0, kLowest, kHighest,
                                                 &OptionValues::DisableMSGBlocking};
const SettingKey SettingKey::kShowTips{"ShowTips", 1, kLowest, kHighest, &OptionValues::ShowTips};
// The null pointer marks a key without a field in OptionValues; check for it before using the
// pointer.
const SettingKey SettingKey::kTutorial{"Tutorial", 0, kLowest, kHighest, nullptr};
const SettingKey SettingKey::kProtectedBrowser{"ProtectedBrowser", 0, 0, 1, nullptr};

// The order matters, since a load stopped by a bad value leaves the later options at 0: a stop at
// kAutoUpdate would leave the three Disable options unread. kShowTips has a field but is not in
// this list. When adding a key, raise the array size too: one entry too many does not compile,
// while a size too large leaves null pointers at the end.
const std::array<const SettingKey*, 9> SettingKey::kMainWindowLoad{&kPopUpMode,
                                                                   &kAdMode,
                                                                   &kRunAtWindowsStartup,
                                                                   &kMinimizeToTrayOnStartup,
                                                                   &kMinimizeToTrayOnExit,
                                                                   &kAutoUpdate,
                                                                   &kDisableQuestionable,
                                                                   &kDisableLearn,
                                                                   &kDisableMSGBlocking};

}  // namespace gobbleroo
