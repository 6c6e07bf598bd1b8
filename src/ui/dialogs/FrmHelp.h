#pragma once

#include <QString>

#include "ui/skin/HelpOpener.h"
#include "ui/skin/ImageList.h"
#include "ui/skin/SkinnedWindow.h"

namespace gobbleroo {

// The about box: who made the program, its version, and buttons for the help index and the
// product's page on the vendor's server.
class FrmHelp : public SkinnedWindow {
  Q_OBJECT
 public:
  // detailsAddress: the product details page on the vendor's server.
  FrmHelp(ErrorReporter& reporter, HelpOpener& help, QString detailsAddress,
          QWidget* parent = nullptr);

 private:
  void Load();

  HelpOpener& help_;
  QString detailsAddress_;
  ImageList faces_;
  PictureButton* cmdHelp_;
  PictureButton* cmdVersion_;
  PictureButton* cmdCancel_;
  QLabel* lblVersion_;
};

}  // namespace gobbleroo
