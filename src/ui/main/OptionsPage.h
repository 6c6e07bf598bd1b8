#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/ports/ErrorReporter.h"
#include "core/settings/OptionValues.h"
#include "core/settings/Settings.h"
#include "ui/skin/HelpOpener.h"

namespace gobbleroo {

// The Options tab: the two blocking modes and seven switches. A change takes effect at once (the
// in-memory value) and is written to the settings store at once; there is no Apply.
class OptionsPage : public QFrame {
  Q_OBJECT
 public:
  // Starts a program with its arguments, not waited for (the Messenger service command).
  using Launch = std::function<void(const QString& program, const QStringList& arguments)>;

  OptionsPage(OptionValues& options, Settings& settings, HelpOpener& help, Launch launch,
              ErrorReporter& reporter, QWidget* parent);

  // The options part of the main window's load: fills the selectors, reads every option into
  // memory, sets the boxes through their change handling and runs the Messenger command. A value
  // that is not a number, or a box value other than 0, 1 or 2, is thrown to stop the load.
  void Load();
  // Says on the page that the load stopped, and why ("" hides the note).
  void ShowProblem(const QString& description);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Box {
    QCheckBox* box;
    const SettingKey* key;
    int changeLocation;
  };
  void BoxChanged(const Box& box);
  void ModeChosen(QComboBox* selector, const SettingKey& key, const QStringList& items,
                  int location);
  void Messenger(bool allowMessages);

  OptionValues& options_;
  Settings& settings_;
  HelpOpener& help_;
  Launch launch_;
  ErrorReporter& reporter_;
  QComboBox* popUpMode_;
  QComboBox* adMode_;
  std::vector<Box> boxes_;
  QLabel* problem_;
};

}  // namespace gobbleroo
