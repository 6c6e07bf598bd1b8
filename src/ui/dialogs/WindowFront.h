#pragma once

#include <QWidget>
#include <cstdint>

#include "core/ports/ErrorReporter.h"

namespace gobbleroo {

// Raising a window above the others of the desktop, or releasing it from that, without moving,
// resizing or activating it. On X11 the stays-on-top hint becomes the window manager's "above"
// state; Wayland compositors may ignore it, and the window is then only raised.
class WindowFront {
 public:
  // topMost: -1 stays on top, 0 ordinary again, any other value only raises. A hidden window is
  // shown. Failures are reported with the operation's own code.
  static void BringToFront(QWidget* window, std::int16_t topMost, ErrorReporter& reporter);
  // Says "above" to the window manager again once the shown window is on screen: a manager
  // drops that state when a window is withdrawn, and a quick hide and show can lose it.
  static void KeepAbove(QWidget* window);
  // Shows window (if hidden) without the window manager giving it the keyboard: it takes the
  // focus only once the user clicks on it.
  static void ShowWithoutFocus(QWidget* window);
};

}  // namespace gobbleroo
