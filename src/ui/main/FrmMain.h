#pragma once

#include <QFrame>
#include <QSystemTrayIcon>
#include <array>
#include <functional>
#include <vector>

#include "FocusShownStyle.h"
#include "OptionsPage.h"
#include "StatsPanel.h"
#include "core/ProgramState.h"
#include "core/ports/MessageDialog.h"
#include "core/settings/Settings.h"
#include "ui/skin/Artwork.h"
#include "ui/skin/ClickLabel.h"
#include "ui/skin/HelpOpener.h"
#include "ui/skin/ImageList.h"
#include "ui/skin/SkinnedWindow.h"

namespace gobbleroo {

// The one main window: toolbar, stats panel with the creature, and the tab panel with the
// Options page and the four list pages. It owns the tray icon; hiding never destroys it.
class FrmMain : public SkinnedWindow {
  Q_OBJECT
 public:
  struct Services {
    ProgramState& state;
    Settings& settings;
    MessageDialog& dialog;
    HelpOpener& help;
    ErrorReporter& reporter;
    // Switches browser monitoring on or off.
    std::function<void(bool)> monitoring;
    OptionsPage::Launch launch;
    // The saying for a refresh of the stats panel.
    std::function<QString()> saying;
    std::function<void()> showAbout;
    std::function<void()> showTutorial;
    // Ends the program.
    std::function<void()> quit;
  };

  static constexpr int kTabCount = 5;
  // Where the tabs sit on the tab panel, and their captions.
  static const std::vector<Artwork::TabZone>& TabZones();

  explicit FrmMain(Services services, QWidget* parent = nullptr);
  ~FrmMain() override;

  // Runs once: monitoring on, shown, tray icon, options, pending events, the Options tab.
  void Load();
  // Selects tab index (0 Options, 1 Allowed, 2 Blocked, 3 Notify, 4 New).
  void lblTabs_Click(int index);
  int SelectedTab() const { return selectedTab_; }
  // Hides to the tray (minimises where there is no tray, so the window stays reachable).
  void HideToTray();
  void Exit();
  // A left double-click on the tray icon.
  void Restore();
  QSystemTrayIcon& Tray() { return tray_; }
  StatsPanel& Stats() { return *stats_; }
  // The page frame of a tab.
  QFrame* Page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
  // Where a list page of the main-window issue goes: replaces the empty frame of tab index.
  void SetPage(int index, QFrame* page);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Escape and closing the window hide it to the tray.
  void reject() override { HideToTray(); }

 private:
  void AddToolbar(QWidget* toolbar);
  void AddTabs(QWidget* body);
  void RemoveTrayIcon();
  // Draws the tab panel for the selected tab, with the focus mark while it has the focus.
  void PaintTabs();
  // The keys of the keyboard operation: tabs, toolbar commands.
  void AddShortcuts(const std::array<std::function<void()>, 4>& tools);

  Services services_;
  QSystemTrayIcon tray_;
  StatsPanel* stats_ = nullptr;
  OptionsPage* options_ = nullptr;
  QLabel* tabPanel_ = nullptr;
  std::array<QFrame*, kTabCount> pages_{};
  int selectedTab_ = 0;
  FocusShownStyle* focusStyle_ = nullptr;
  bool loaded_ = false;
};

}  // namespace gobbleroo
