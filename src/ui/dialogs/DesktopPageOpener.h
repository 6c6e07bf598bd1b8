#pragma once

#include "ui/skin/PageOpener.h"

namespace gobbleroo {

// The desktop's default browser through xdg-open (QDesktopServices), never through a shell.
class DesktopPageOpener : public PageOpener {
 public:
  bool CanOpen() override;
  bool Open(const QUrl& url) override;
};

}  // namespace gobbleroo
