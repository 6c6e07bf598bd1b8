#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "PolicyFakes.h"
#include "TestSupport.h"
#include "core/ProgramState.h"
#include "core/policy/NavigationScreening.h"
#include "core/policy/PopUpDecision.h"

namespace gobbleroo::test {

// The program's state over a fresh lists folder, with scripted keyboard and dialog.
class PolicyEnv {
 public:
  using StoreFactory =
      std::function<std::unique_ptr<UrlListStore>(ErrorReporter&, const std::string& folder)>;

  explicit PolicyEnv(const StoreFactory& makeStore = {})
      : state(reporter, dir.Path(),
              makeStore
                  ? makeStore(reporter, DataRoot::ListsFolder(dir.Path()))
                  : std::make_unique<UrlListStore>(reporter, DataRoot::ListsFolder(dir.Path()))),
        screening(state, keyboard, dialog, reporter),
        popUps(state, keyboard, reporter) {
    DataRoot::CreateListsFolder(dir.Path());
  }

  std::string ListFile(const char* name) const { return dir / ("lists/" + std::string(name)); }
  // Writes a list file and loads the list from it.
  void GivenList(const char* category, const char* file, const std::string& content) {
    WriteFile(ListFile(file), content);
    state.lists.LoadList(category);
  }
  void GivenKeywords(const std::string& learn, const std::string& naughty) {
    WriteFile(ListFile("learn.lst"), learn);
    WriteFile(ListFile("naughty.lst"), naughty);
    state.keywords.LoadLearnList();
    state.keywords.LoadNaughtyList();
  }
  bool Navigate(const std::string& url) {
    bool cancel = false;
    screening.BeforeNavigate2(url, cancel);
    return cancel;
  }
  // Number of times the window was closed.
  int ChangeTitle(const std::string& location) {
    FakeBrowserWindow window(location);
    screening.TitleChange(window);
    return window.quits;
  }
  bool PopUp(const std::string& requester) {
    bool cancel = false;
    popUps.NewWindow(requester, cancel);
    return cancel;
  }

  TempDir dir;
  RecordingReporter reporter;
  FakeKeyboard keyboard;
  ScriptedDialog dialog;
  ProgramState state;
  NavigationScreening screening;
  PopUpDecision popUps;
};

class PolicyFixture : public ::testing::Test, public PolicyEnv {
 protected:
  using PolicyEnv::PolicyEnv;
};

}  // namespace gobbleroo::test
