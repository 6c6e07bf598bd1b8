#pragma once

namespace gobbleroo {

// Fixed location codes: each procedure that traps failures reports with its own code.
namespace loc {
constexpr int kErrorsCancel = 1;
constexpr int kErrorsActivate = 3;
constexpr int kErrorsGotFocus = 4;
constexpr int kMainWindowLoad = 101;
constexpr int kNewWindowPopUp = 106;
constexpr int kStartupInitialise = 151;
constexpr int kMain = 176;
constexpr int kOpenHelpPage = 177;
constexpr int kAddURL = 178;
constexpr int kLoadList = 179;
constexpr int kShowList = 180;
constexpr int kRemoveURL = 181;
constexpr int kIsAllowedURL = 182;
constexpr int kIsBlockedURL = 183;
constexpr int kIsNotifyURL = 184;
constexpr int kIsNewURL = 185;
constexpr int kIsOverrideURL = 186;
constexpr int kAskLearnURL = 187;
constexpr int kLoadSayings = 188;
constexpr int kAskQuestionableURL = 189;
constexpr int kLoadLearnList = 190;
constexpr int kLoadNaughtyList = 191;
constexpr int kSortListRange = 198;
constexpr int kSortList = 200;
constexpr int kBrowserBeforeNavigate2 = 205;
constexpr int kBrowserTitleChange = 215;
}  // namespace loc

}  // namespace gobbleroo
