#pragma once

namespace gobbleroo {

// Fixed location codes: each procedure that traps failures reports with its own code.
namespace loc {
constexpr int kErrorsCancel = 1;
constexpr int kErrorsActivate = 3;
constexpr int kErrorsGotFocus = 4;
// The about box: Cancel, Show Help and Check Version each Click, MouseDown, MouseUp.
constexpr int kHelpCancelClick = 5;
constexpr int kHelpCancelDown = 6;
constexpr int kHelpCancelUp = 7;
constexpr int kHelpHelpClick = 8;
constexpr int kHelpHelpDown = 9;
constexpr int kHelpHelpUp = 10;
constexpr int kHelpVersionClick = 11;
constexpr int kHelpVersionDown = 12;
constexpr int kHelpVersionUp = 13;
constexpr int kHelpLoad = 14;
constexpr int kHelpHeaderDrag = 15;
constexpr int kMainWindowLoad = 101;
constexpr int kNewWindowPopUp = 106;
// The message dialog: cmd1 to cmd3 each Click, MouseDown, MouseUp from 119 on.
constexpr int kMessagesCmd1Click = 119;
constexpr int kMessagesActivate = 128;
constexpr int kMessagesKeyDown = 129;
constexpr int kMessagesHeaderDrag = 130;
constexpr int kDisplayNotify = 131;
constexpr int kDisplayError = 132;
constexpr int kDisplayLearn = 133;
constexpr int kDisplayClose = 134;
constexpr int kDisplayOk = 135;
constexpr int kNewReleaseCancel = 136;
constexpr int kNewReleaseHeaderDrag = 137;
constexpr int kStartupInitialise = 151;
// The tips window.
constexpr int kTipsShowTipsClick = 152;
constexpr int kTipsCloseClick = 153;
constexpr int kTipsCloseDown = 154;
constexpr int kTipsCloseUp = 155;
constexpr int kTipsNextClick = 156;
constexpr int kTipsNextDown = 157;
constexpr int kTipsNextUp = 158;
constexpr int kTipsKeyDown = 159;
constexpr int kTipsLoad = 160;
constexpr int kTipsChoose = 161;
// The tutorial: Cancel, Next and Previous each Click, MouseDown, MouseUp.
constexpr int kTutorialCancelClick = 162;
constexpr int kTutorialCancelDown = 163;
constexpr int kTutorialCancelUp = 164;
constexpr int kTutorialNextClick = 165;
constexpr int kTutorialNextDown = 166;
constexpr int kTutorialNextUp = 167;
constexpr int kTutorialPreviousClick = 168;
constexpr int kTutorialPreviousDown = 169;
constexpr int kTutorialPreviousUp = 170;
constexpr int kTutorialActivate = 171;
constexpr int kTutorialHeaderDrag = 172;
constexpr int kBringToFront = 174;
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
// "--import-blocked": a block list that cannot be read.
constexpr int kImportBlocked = 300;
// The veto on requests that are no navigation.
constexpr int kRequestVeto = 303;
// A list page's undo of its last delete or move (Ctrl+Z or its control).
constexpr int kListPageUndo = 310;
}  // namespace loc

}  // namespace gobbleroo
