#pragma once

#include <QPixmap>

namespace gobbleroo {

// A drawing of the main window (client area 559 x 382) with one of its five tabs selected, for
// the tutorial's pages until they are made from the window itself.
class MainWindowSketch {
 public:
  static constexpr int kWidth = 559;
  static constexpr int kHeight = 382;
  // tab: 0 Options, 1 Allowed List, 2 Blocked List, 3 Notify List, 4 New.
  static QPixmap Draw(int tab);
};

}  // namespace gobbleroo
