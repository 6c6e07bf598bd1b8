#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "PolicyFakes.h"
#include "core/ProgramState.h"
#include "core/policy/NavigationScreening.h"
#include "core/policy/PopUpDecision.h"
#include "core/settings/Settings.h"
#include "support/TestSupport.h"

namespace gobbleroo::test {

// The program's state over a fresh lists folder (or root, another run's folder), with scripted
// keyboard and dialog, and the options a first start reads.
class PolicyEnv {
 public:
  using StoreFactory =
      std::function<std::unique_ptr<UrlListStore>(ErrorReporter&, const std::string& folder)>;

  explicit PolicyEnv(const StoreFactory& makeStore = {}, const std::string& root = {})
      : root(root.empty() ? dir.Path() : root),
        state(reporter, this->root,
              makeStore
                  ? makeStore(reporter, DataRoot::ListsFolder(this->root))
                  : std::make_unique<UrlListStore>(reporter, DataRoot::ListsFolder(this->root))),
        screening(state, keyboard, dialog, reporter),
        popUps(state, keyboard, reporter) {
    DataRoot::CreateListsFolder(this->root);
    MemorySettingsStore noSettings;
    Settings(noSettings).ReadOptions(state.options);
  }

  std::string ListFile(const char* name) const { return root + "/lists/" + name; }
  // Loads every list as a start of the program does.
  void LoadAllLists() {
    for (ListCategory category : ListCategories::kAll) {
      state.lists.LoadList(category);
    }
  }
  // Writes a list file and loads the list from it.
  void GivenList(ListCategory category, const char* file, const std::string& content) {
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
  // A navigation or title change whose answer may come after the event returned, as the browser
  // adapter raises them.
  struct HeldEvent {
    bool cancel = false;       // refused on return
    bool taken = false;        // the answer was taken over, to come later
    std::vector<bool> later;   // the answers that came later (true: refuse)
    FakeBrowserWindow window;  // the window of a title change
  };
  std::shared_ptr<HeldEvent> NavigateLater(const std::string& url) {
    auto held = std::make_shared<HeldEvent>();
    LaterAnswer later([held](bool refuse) { held->later.push_back(refuse); });
    screening.BeforeNavigate2(url, held->cancel, &later);
    held->taken = later.Taken();
    return held;
  }
  // Refusing closes the window (window.quits), now or later.
  std::shared_ptr<HeldEvent> ChangeTitleLater(const std::string& location) {
    auto held = std::make_shared<HeldEvent>();
    held->window.location = location;
    LaterAnswer later([held](bool refuse) {
      held->later.push_back(refuse);
      if (refuse) held->window.Quit();
    });
    screening.TitleChange(held->window, &later);
    held->taken = later.Taken();
    held->cancel = held->window.quits > 0;
    return held;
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
  std::string root;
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
