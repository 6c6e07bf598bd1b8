#pragma once

#include <QCheckBox>
#include <QPlainTextEdit>
#include <cstdint>

#include "core/ports/RandomSource.h"
#include "core/settings/Settings.h"
#include "ui/skin/HelpOpener.h"
#include "ui/skin/ImageList.h"
#include "ui/skin/SkinnedWindow.h"

namespace gobbleroo {

// The tip of the day: one of ten tips at random, Next for another, Cancel to hide, and the
// switch that decides whether the tips open at the next start.
class FrmToolTips : public SkinnedWindow {
  Q_OBJECT
 public:
  static constexpr int kTipCount = 10;

  // showTips: the program's in-memory switch, which the check box changes together with the
  // stored setting. random: the program's shared generator, reseeded at every choice.
  FrmToolTips(ErrorReporter& reporter, HelpOpener& help, Settings& settings, std::int16_t& showTips,
              RandomSource& random, QWidget* parent = nullptr);

  // Tip number (1 to 10).
  static QString Tip(int number);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Load();
  void ChooseTip();

  HelpOpener& help_;
  Settings& settings_;
  std::int16_t& showTips_;
  RandomSource& random_;
  ImageList faces_;
  QPlainTextEdit* txtToolTip_;
  QCheckBox* chkShowToolTips_;
  PictureButton* cmdClose_;
  PictureButton* cmdNext_;
};

}  // namespace gobbleroo
